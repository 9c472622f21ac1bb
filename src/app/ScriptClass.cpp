// Booting for the command-line modes, and compiling one class file against the kernel.
#include "app/ScriptClass.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/Error.h"
#include "base/Path.h"
#include "base/Text.h"
#include "compiler/Compiler.h"
#include "front/SourcePos.h"
#include "resources/MarkupFile.h"
#include "resources/SystemPath.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "startup/Boot.h"
#include "startup/Directories.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

// Put in front of a file that does not begin with "extends". It has no line break, so line numbers
// stay the same. Its length of 28 bytes becomes TScriptClass::shift, which SourceLocation
// subtracts from every error offset.
constexpr std::string_view kDefaultSuperclass = "extends classes.lang.Object;";

// Only ASCII letters, digits and '_' can continue a word. This keeps "extendsFoo" from counting as
// the keyword.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// True when the first word of source, after blanks and comments, is "extends".
bool StartsWithExtends(std::string_view source) {
    // Bytes at or below space are skipped as blanks. A line comment jumps to its newline, which
    // the next pass skips. An unclosed comment leaves no word, so the answer is false.
    std::size_t i = 0;
    while (i < source.size()) {
        const char c = source[i];
        if (static_cast<unsigned char>(c) <= ' ') {
            ++i;
        } else if (source.substr(i, 2) == "//") {
            i = source.find('\n', i);
            if (i == std::string_view::npos) return false;
        } else if (source.substr(i, 2) == "/*") {
            i = source.find("*/", i + 2);
            if (i == std::string_view::npos) return false;
            i += 2;
        } else {
            break;
        }
    }
    constexpr std::string_view word = "extends";
    // Fewer bytes remain than "extends" has, so it cannot match.
    if (source.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        // OR-ing with 0x20 lowers ASCII capitals, so "Extends" and "EXTENDS" also match the
        // lowercase word.
        if ((source[i + k] | 0x20) != word[k]) return false;
    }
    // Some traces: "extends Foo" gives ' ', which is not a name byte, so true. "extendsFoo" gives
    // false. A source that ends right after the word gives true.
    return i + word.size() == source.size() || !IsNameChar(source[i + word.size()]);
}

// KernelPresent and BootKernel both call this first, so the program directory is set before either
// one uses it.
void applyRoot(const TCommandLine& line) { LocateProgramDir(line.root); }

}  // namespace

std::string SourceLocation(const std::string& systemPath, std::int32_t offset, const std::string& displayPath,
                           std::int32_t shift, TSourceForm form) {
    // The file is read again from disk rather than the compiled text. If it cannot be read, the
    // location is just the display path.
    const auto bytes = ReadFileBytes(HostPath(systemPath), kSourceFileLimit);
    if (!bytes) return displayPath;
    const std::string source = SourceText(*bytes);
    // Kernel class offsets count the CR LF form, so the same form must be rebuilt before offsets
    // are turned into lines.
    const std::string text = form == TSourceForm::CrLfLines ? ToCrLfLines(source) : source;
    // The offset is clamped at 0, so an error inside the inserted prefix maps to the file's start.
    // With shift 28, offset 40 becomes byte 12 of the file, and offset 10 becomes byte 0.
    const TLineColumn at = LineColumnAt(text, std::max(0, offset - shift));
    return displayPath + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::optional<std::string> ReadScriptFile(const std::string& file) {
    TFileRead read = ReadFileLimited(file, kSourceFileLimit);
    if (read.status != TReadStatus::Ok) {
        std::string why = "cannot read " + file;
        // "cannot read FILE" already covers a missing file, so only the other statuses get a
        // reason.
        if (read.status != TReadStatus::Missing) why += ": " + ReadFailureText(file, read.status, kSourceFileLimit);
        std::fprintf(stderr, "varno: %s\n", why.c_str());
        return std::nullopt;
    }
    return SourceText(std::move(read.bytes));
}

bool KernelPresent(const TCommandLine& line) {
    applyRoot(line);
    std::error_code ec;
    // HostPath resolves the name in any letter case. Passing ec turns file system errors into
    // "absent" instead of an exception.
    return fs::exists(HostPath("Kernel\\resource.varnores", ProgramDir()), ec);
}

bool BootKernel(const TCommandLine& line) {
    applyRoot(line);
    SetLogVerbose(line.verbose);
    SetUpDirectories();
    try {
        // Only EVarno is reported here. Other exceptions pass to the caller.
        InstallHostLayers();
        Boot();
    } catch (const EVarno& e) {
        std::fprintf(stderr, "varno: the kernel did not start: %s\n", SjisToUtf8(e.what()).c_str());
        return false;
    }
    if (line.stackSize) {
        // Only set when given on the command line. The value is clamped to fit the int32 field, so
        // 5000000000 becomes 2147483647.
        ProcessGlobals().defaultStackSize = static_cast<std::int32_t>(std::min<std::int64_t>(*line.stackSize, INT32_MAX));
    }
    return true;
}

TScriptClass CompileScriptClass(const std::string& file, const std::string& fileText) {
    TScriptClass result;
    result.systemPath = SystemPath(fs::absolute(file));
    std::string source = fileText;
    if (!StartsWithExtends(source)) {
        source = std::string(kDefaultSuperclass) + source;  // same line: positions shift by the prefix only
        result.shift = static_cast<std::int32_t>(kDefaultSuperclass.size());
    }
    // The class is named after the file and hangs from the root, so that its name (and
    // its short name, when no kernel class has it) finds it.
    auto owned = std::make_unique<TRTTI>(BaseName(result.systemPath), result.systemPath, "script");
    TRTTI& cls = *owned;
    // Ownership moves to the root before compiling. cls still refers to the same heap object, and
    // that object stays in the tree even when compiling fails.
    RootResource()->AddChild(std::move(owned));
    const std::optional<TCompileDiagnostic> error = CompileSource(cls, source, RootResource());
    // A failure is either a diagnostic or a class left uncompiled without one. The latter is
    // reported at offset 0 with the generic syntax message.
    if (error || !cls.Compiled()) {
        const std::int32_t offset = error ? error->offset : 0;
        const std::string message = error ? error->message : GetMsg("Syntax Error");
        std::fprintf(stderr, "%s: %s\n",
                     SourceLocation(result.systemPath, offset, file, result.shift, TSourceForm::Bytes).c_str(),
                     SjisToUtf8(message).c_str());
        // cls stays null, which tells the caller the error has already been printed.
        return result;
    }
    result.cls = &cls;
    return result;
}

}  // namespace varno
