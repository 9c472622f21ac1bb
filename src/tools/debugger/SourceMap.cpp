// Source lines of script classes, for breakpoints by line, line stepping and the listings around a pause.
#include "tools/debugger/SourceMap.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/Path.h"
#include "front/SourcePos.h"
#include "resources/MarkupFile.h"
#include "runtime/CaseFold.h"
#include "runtime/CompiledInfo.h"
#include "runtime/Function.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"

namespace varno {
namespace {

// This caps a readable source at 64 MiB.
constexpr std::uintmax_t kMaxSourceBytes = 64u << 20;

// The point's text must be a whole decimal integer. Empty text, trailing characters or an
// out-of-range value leave offset at -1.
std::int32_t PointSource(const TSourcePoint& point) {
    std::int32_t offset = -1;
    const char* end = point.text.data() + point.text.size();
    if (std::from_chars(point.text.data(), end, offset).ptr != end) return -1;
    return offset;
}

std::uint32_t CodeOffset(const TCompiledInfo& code, const std::uint32_t* pc) {
    // This is a byte distance, not an instruction count, e.g. a pc at the third 32-bit word gives
    // 8.
    return static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(pc) - code.code());
}

bool InBlock(const TCompiledInfo& code, const std::uint32_t* pc) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(pc);
    // A null pc, or one outside [code(), code() + size()), lies in no block.
    return pc != nullptr && at >= code.code() && at < code.code() + code.size();
}

std::filesystem::path Canonical(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    // On error the path is kept as given, so the caller can still compare it.
    return error ? path : canonical;
}

}  // namespace

std::vector<const TCompiledInfo*> ClassCodeBlocks(const TRTTI& cls) {
    std::vector<const TCompiledInfo*> blocks;
    if (cls.Code() != nullptr) blocks.push_back(cls.Code());
    for (const TFunction* function : cls.Methods()) {
        // Inherited methods (owned by another class) and methods that are not byte code are
        // skipped; a byte-code method whose Code() is null adds nothing.
        if (function->Owner() != &cls || !function->isByteCode()) continue;
        if (const TCompiledInfo* code = static_cast<const TNormalFunction*>(function)->Code()) blocks.push_back(code);
    }
    return blocks;
}

std::string ClassSource(const TRTTI& cls) {
    if (cls.Src().empty()) return {};
    const std::filesystem::path path = HostPath(cls.Src());
    std::error_code error;
    // On error, file_size returns the largest uintmax_t, which also fails the limit, so an
    // unreadable size gives an empty text as well.
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > kMaxSourceBytes) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    // Offsets count the text as it was compiled: a class the loader read as CR LF lines,
    // or a script file's bytes, with the default superclass put in front when it names none.
    if (cls.Category() != "script") return ToCrLfLines(text);
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    // Text that is blank, or whose first word does not match "extends" under SameText, gets the
    // prefix. The prefix shifts every offset to match the compiled text.
    if (start == std::string::npos || !SameText(text.substr(start, 7), "extends")) {
        text.insert(0, "extends classes.lang.Object;");
    }
    return text;
}

bool SameSourceFile(std::string_view file, const TRTTI& cls) {
    if (cls.Src().empty() || file.empty()) return false;
    const std::filesystem::path given{std::string(file)};
    const std::filesystem::path source = HostPath(cls.Src());
    if (Canonical(given) == Canonical(source)) return true;
    // A bare file name matches the class's file of that name in any folder.
    return !given.has_parent_path() && SameText(given.filename().string(), source.filename().string());
}

std::int32_t SourceOffsetAt(const TCompiledInfo& code, const std::uint32_t* pc) {
    if (!InBlock(code, pc)) return -1;
    const std::uint32_t at = CodeOffset(code, pc);
    const auto& points = code.symbols().points;
    // This scans from the back and takes the first point at or before at, which assumes points are
    // in ascending offset order. For example, with points at 0, 12 and 40 and at = 20, it returns
    // the source of the point at 12.
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        if (it->offset <= at) return PointSource(*it);
    }
    return -1;
}

bool BeginsStatement(const TCompiledInfo& code, const std::uint32_t* pc) {
    if (!InBlock(code, pc)) return false;
    const std::uint32_t at = CodeOffset(code, pc);
    for (const TSourcePoint& point : code.symbols().points) {
        if (point.offset == at) return true;
    }
    return false;
}

std::int32_t LineOf(std::string_view source, std::int32_t offset) {
    if (offset < 0) return 0;
    return LineColumnAt(source, offset).line;
}

std::int32_t StatementOffsetOnLine(const TRTTI& cls, std::string_view source, std::int32_t line) {
    std::int32_t best = -1;
    for (const TCompiledInfo* code : ClassCodeBlocks(cls)) {
        for (const TSourcePoint& point : code->symbols().points) {
            const std::int32_t offset = PointSource(point);
            // Offsets no smaller than the current best are skipped before the line lookup is done.
            // Across all blocks the smallest matching offset wins, e.g. offsets 90 and 55 on the
            // line give 55.
            if (offset < 0 || (best >= 0 && offset >= best)) continue;
            if (LineOf(source, offset) == line) best = offset;
        }
    }
    return best;
}

std::vector<std::string> SourceExcerpt(std::string_view source, std::int32_t first, std::int32_t last,
                                       std::int32_t marked) {
    std::vector<std::string> lines;
    std::int32_t number = 1;
    std::size_t start = 0;
    // Numbers left of first are still counted but not emitted. The loop stops after last or at the
    // end of source, and text that ends with a line break yields one final empty line.
    while (start <= source.size() && number <= last) {
        std::size_t end = source.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = source.size();
        if (number >= first) {
            char head[16];
            // Each number is right-aligned in four places, followed by two blanks.
            std::snprintf(head, sizeof head, "%4d  ", number);
            lines.push_back((number == marked ? "> " : "  ") + std::string(head) +
                            std::string(source.substr(start, end - start)));
        }
        if (end == source.size()) break;
        // CR LF, LF and a lone CR each end a line.
        start = end + ((source[end] == '\r' && end + 1 < source.size() && source[end + 1] == '\n') ? 2 : 1);
        ++number;
    }
    return lines;
}

std::string CodeName(const TFunction* function, const TRTTI* cls) {
    if (function != nullptr) {
        const TRTTI* owner = function->Owner();
        return (owner != nullptr ? FullName(*owner) + "." : std::string()) + function->NameText();
    }
    return cls != nullptr ? FullName(*cls) : std::string("?");
}

}  // namespace varno
