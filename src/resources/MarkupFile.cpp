// Reading and writing resource files as CR LF lines, and finding a text's top element.
#include "resources/MarkupFile.h"

#include <utility>

#include "base/MessageBox.h"
#include "base/Path.h"
#include "base/Text.h"
#include "resources/FileOpenError.h"
#include "resources/MarkupError.h"
#include "runtime/Messages.h"

namespace varno {

std::string ToCrLfLines(std::string_view bytes) {
    std::string text;
    // The reserve allows about one extra byte per 16 for CR LF pairs replacing single LF or CR
    // bytes.
    text.reserve(bytes.size() + bytes.size() / 16 + 2);
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Trace: "a\rb\n" takes "a", then the CR makes a break and "b" starts at the next byte;
        // the LF after "b" is a second break, giving "a\r\nb\r\n".
        const std::size_t lineEnd = bytes.find_first_of("\r\n", i);
        if (lineEnd == std::string_view::npos) {
            text.append(bytes.substr(i));
            break;
        }
        text.append(bytes.substr(i, lineEnd - i));
        text += "\r\n";
        i = lineEnd + 1;
        // A CR followed by LF is one break, not two; a CR followed by CR counts as two.
        if (bytes[lineEnd] == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
        // Input ending in a break returns here, so "a\n" becomes "a\r\n", not "a\r\n\r\n".
        if (i == bytes.size()) return text;
    }
    // A last line without a break still gets CR LF; empty input stays empty.
    if (!bytes.empty()) text += "\r\n";
    return text;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string ReadTextFile(std::string_view systemPath) {
    // The read is limited to kResourceFileLimit bytes; any status other than Ok is turned into a
    // message and an exception.
    const TFileRead read = ReadFileLimited(HostPath(systemPath), kResourceFileLimit);
    if (read.status == TReadStatus::Missing) {
        ShowMessage(std::string(systemPath) + GetMsg(" is not found."));
        throw EFileOpenError("Cannot open file \"" + std::string(systemPath) + "\".");
    }
    if (read.status != TReadStatus::Ok) {
        const std::string why = ReadFailureText(systemPath, read.status, kResourceFileLimit);
        ShowMessage(why);
        throw EFileOpenError(why);
    }
    // The bytes go through SourceText before line breaks are normalized.
    return ToCrLfLines(SourceText(std::move(read.bytes)));
}

void WriteTextFile(std::string_view systemPath, const std::vector<std::string>& lines) {
    if (!WriteFileBytes(HostPath(systemPath), JoinLines(lines))) {
        throw EFileOpenError("Cannot create file \"" + std::string(systemPath) + "\".");
    }
}

std::unique_ptr<TSGML> ReadResourceElement(const std::string& text, std::string_view source) {
    const char* cursor = text.c_str();
    // ScanElement moves the cursor past what it reads; only the first element is kept.
    auto element = TSGML::ScanElement(cursor);
    if (!element) throw EMarkupError(std::string(source) + ": no resource element in the text.");
    return element;
}

std::unique_ptr<TSGML> ReadMarkupFile(std::string_view systemPath) {
    return ReadResourceElement(ReadTextFile(systemPath), systemPath);
}

}  // namespace varno
