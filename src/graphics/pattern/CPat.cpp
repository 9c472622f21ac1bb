// The cpattern resource: compiling it into the pattern list, and its line of markup.
#include "graphics/pattern/CPat.h"

#include <filesystem>
#include <system_error>

#include "base/Path.h"
#include "graphics/image/Image.h"
#include "graphics/pattern/PatternList.h"
#include "resources/SystemPath.h"
#include "resources/TagText.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/NativeContract.h"

namespace varno {
namespace {

bool IsFile(const std::string& file) {
    if (file.empty()) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(HostPath(file), error);
}

// Adds the image of file; shows what is wrong and returns false when it is no picture.
bool TryAddImage(const std::string& file) {
    try {
        Patterns().addImage(file);
        return true;
    } catch (const EImageError& e) {
        ReportError(e.what(), true);
        return false;
    }
}

}  // namespace

std::string NotFoundImageFile() { return ResolvePath("Kernel\\images\\404.bmp", ProgramDirectory()); }

bool TCPat::Compile() {
    m_compiled = true;
    SetGlobal(Name(), TValue::Int(Patterns().total()));
    const std::string& file = Src();
    if (IsFile(file)) {
        m_failed = !(TryAddImage(file) || TryAddImage(NotFoundImageFile()));
    } else {
        ReportError(file + GetMsg(": No such bmp/png file."), true);
        m_failed = !TryAddImage(NotFoundImageFile());
    }
    return !m_failed;
}

void TCPat::InitStep(TInitContext& context) {
    if (!m_compiled) Compile();
    if (m_failed) ++context.Failed;
    else ++context.Done;
}

void TCPat::WriteTo(TLines& lines, const std::string&) {
    lines.push_back(CPatternLine(Name(), RelativePath(Src(), ResourceBaseDir())));
}

}  // namespace varno
