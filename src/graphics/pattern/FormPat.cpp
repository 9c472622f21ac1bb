// The pattern dialog's logic: the grid of "usr.patterns", the proposed names, Add and Delete.
#include "graphics/pattern/FormPat.h"

#include <system_error>

#include "base/MessageBox.h"
#include "base/Path.h"
#include "graphics/pattern/PatternResources.h"
#include "resources/ResourceList.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceTree.h"
#include "resources/SystemPath.h"
#include "resources/TagText.h"
#include "runtime/Messages.h"
#include "services/regex/BRegExp.h"

namespace varno {
namespace {

// The folder that the grid lists and that Add and Delete change; each operation looks it up again,
// and without it refill shows only the empty row, add stops before adding, and remove shows the
// name.
constexpr const char* kPatternFolder = "usr.patterns";

// The last component of a system path.
std::string FileNameOf(std::string_view path) {
    // Only a backslash counts as a separator: for "img\sub\x.png" slash is 7 and the result is
    // "x.png"; a path without a backslash comes back whole.
    const std::size_t slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Copies file into directory, replacing a file of that name; the copy's path, or none
// (after saying so) when it cannot be written there.
std::optional<std::string> CopyInto(const std::string& file, const std::string& directory) {
    // The copy keeps the file's own name, so two files of the same name from different directories
    // land on the same target.
    const std::string target = StripSlash(directory) + "\\" + FileNameOf(file);
    std::error_code error;
    // A target that IsWritablePath rejects and a copy that fails end in the same message, and the
    // caller then adds nothing.
    if (IsWritablePath(target)) {
        std::filesystem::copy_file(HostPath(file), HostPath(target), std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (!error) return target;
    }
    ShowMessage(target + GetMsg(" Cannot be saved."));
    return std::nullopt;
}

}  // namespace

std::string PatternNameOf(std::string_view file) {
    std::string name = FileNameOf(file);
    TBRegExp regex;
    // The first substitution drops the last dot and all after it, the second every character that
    // is no letter, digit or underscore: "my-pic.v2.png" becomes "my-pic.v2", then "mypicv2",
    // giving "$pat_mypicv2".
    regex.substitute("s/\\.[^\\.]*$//", name);
    regex.substitute("s/[^\\_a-zA-Z0-9]//g", name);
    return "$pat_" + name;
}

bool IsValidPatternName(std::string_view name) {
    TBRegExp regex;
    // A byte from 0x80 up takes the byte after it along as one character; the star allows zero
    // characters, so "$" alone passes.
    return regex.match("/^\\$([\\_A-Za-z0-9]|([\\x80-\\x9f\\xa0-\\xff].))*$/", name);
}

void TFormPat::refill() {
    m_rows.clear();
    if (TResourceList* folder = FindFolder(kPatternFolder)) {
        for (int i = 0; i < folder->Count(); ++i) m_rows.push_back({folder->Item(i)->Name(), folder->Item(i)->Src()});
    }
    // The empty row is appended in every case, after the folder's rows.
    m_rows.emplace_back();
}

void TFormPat::selectRow(std::size_t i) {
    if (i >= m_rows.size()) return;
    // The row is copied first; setFile replaces the name box with the proposed name when the file
    // differs, so the row's own name is written after it.
    const TPatRow row = m_rows[i];
    setFile(row.file);
    m_name = row.name;
}

void TFormPat::setFile(std::string file) {
    // An unchanged file keeps whatever name the user typed.
    if (file == m_file) return;
    m_file = std::move(file);
    m_name = PatternNameOf(m_file);
}

void TFormPat::add(const std::string& chosen) {
    if (chosen.empty()) return;
    std::string file = chosen;
    const std::string directory = projectDir();
    // A file already under the project's directory is used where it is; any other file is copied
    // first.
    if (!IsWithin(NormalizePath(file), directory)) {
        const std::optional<std::string> copy = CopyInto(file, directory);
        if (!copy) return;
        file = *copy;
    }
    // Choosing the file that is already in the box keeps the typed name; any other file resets it
    // to PatternNameOf.
    setFile(file);
    if (!IsValidPatternName(m_name)) {
        ShowMessage(m_name + GetMsg(": Invalid name."));
        return;
    }
    TResourceList* folder = FindFolder(kPatternFolder);
    if (folder == nullptr) return;
    if (folder->FindChild(m_name) != nullptr) {
        ShowMessage(m_name + GetMsg(" already exists."));
        return;
    }
    folder->AddChild(ReadResourceText(CPatternLine(m_name, m_file)));
    ReloadAllPatterns();
    refill();
    // Only a successful add empties the boxes; the name box becomes empty, not "$".
    m_name.clear();
    m_file.clear();
}

void TFormPat::remove() {
    TResourceList* folder = FindFolder(kPatternFolder);
    TResource* node = folder != nullptr ? folder->FindChild(m_name) : nullptr;
    if (node == nullptr) {
        ShowMessage(m_name);
        return;
    }
    folder->RemoveChild(node);
    refill();
}

std::optional<std::filesystem::path> TFormPat::fileToEdit() const {
    if (m_file.empty()) return std::nullopt;
    std::filesystem::path path = HostPath(m_file);
    std::error_code error;
    // An error from the check counts as no file.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return path;
}

// Without a given directory, ResourceBaseDir is read again on every call.
std::string TFormPat::projectDir() const { return m_projectDir.empty() ? ResourceBaseDir() : m_projectDir; }

}  // namespace varno
