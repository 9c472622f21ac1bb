// Escaping of attribute values in resource markup.
#include "resources/AttrEscape.h"

namespace varno {
namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

}  // namespace

std::string EscapeAttr(std::string_view value) {
    std::string text(value);
    replaceAll(text, "%", "%25");
    replaceAll(text, "\"", "%22");
    replaceAll(text, "<", "%3c");
    replaceAll(text, ">", "%3e");
    // A NUL byte would end the text when the file is read again, losing all that follows it;
    // the fast reader decodes %00 back to the byte.
    replaceAll(text, std::string_view("\0", 1), "%00");
    return text;
}

std::string UnescapeAttr(std::string_view value) {
    std::string text(value);
    replaceAll(text, "%3c", "<");
    replaceAll(text, "%3e", ">");
    replaceAll(text, "%22", "\"");
    replaceAll(text, "%25", "%");
    return text;
}

}  // namespace varno
