// The tag lines of the resource writers, built from the catalogue's fixed texts.
#include "resources/TagText.h"

#include "resources/AttrEscape.h"

namespace varno {
namespace {

// Appends  NAME="escaped value"  after a space.
void appendAttr(std::string& line, std::string_view name, std::string_view value) {
    // Each attribute starts with a space, which separates it from the tag name or from the
    // attribute before it. Only the value goes through EscapeAttr; the name is appended as given.
    line += ' ';
    line += name;
    line += "=\"";
    line += EscapeAttr(value);
    line += '"';
}

// When there is no "=", find returns npos and substr(0, npos) keeps the whole entry, so "hp" names
// itself. With "x=1=2" the name is "x".
std::string_view entryName(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::string_view entryValue(std::string_view entry) {
    const std::size_t equals = entry.find('=');
    // The split happens at the first "=", so "x=1=2" gives the value "1=2". An entry without "="
    // gives an empty value.
    return equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
}

}  // namespace

// The lines carry no line break. With indent "  " and name "usr", the result is   <resourcelist
// name="usr">.
std::string ResourceListOpenLine(std::string_view indent, std::string_view name) {
    std::string line(indent);
    line += "<resourcelist";
    appendAttr(line, "name", name);
    return line + ">";
}

std::string ResourceListCloseLine(std::string_view indent) { return std::string(indent) + "</resourcelist>"; }

std::string ClassLine(std::string_view indent, std::string_view name, std::string_view src,
                      std::string_view category) {
    std::string line(indent);
    line += "<class";
    appendAttr(line, "name", name);
    appendAttr(line, "src", src);
    appendAttr(line, "category", category);
    return line + "/>";
}

std::string GlobalValueLine(std::string_view indent, std::string_view name, std::string_view valueText) {
    std::string line(indent);
    line += "<globalvalue";
    appendAttr(line, "name", name);
    appendAttr(line, "value", valueText);
    return line + "/>";
}

std::string ParamLine(std::string_view indent, std::string_view name, std::string_view value) {
    std::string line(indent);
    line += "<param";
    appendAttr(line, "name", name);
    appendAttr(line, "value", value);
    return line + "/>";
}

std::string GeneratorLine(std::string_view className, std::string_view name, std::string_view relativeSrc,
                          const std::vector<std::string>& insts, const std::vector<std::string>& consts) {
    std::string line = "<generator";
    appendAttr(line, "className", className);
    appendAttr(line, "name", name);
    // Here src is left out when it is empty, while CPatternLine and PageEntryText always write it.
    if (!relativeSrc.empty()) appendAttr(line, "src", relativeSrc);
    // Entries keep their order, and the prefix is added here. For example, insts {"hp=100"}
    // becomes inst_hp="100", and an entry "flag" without "=" becomes inst_flag="".
    for (const std::string& entry : insts) appendAttr(line, "inst_" + std::string(entryName(entry)), entryValue(entry));
    for (const std::string& entry : consts) appendAttr(line, "const_" + std::string(entryName(entry)), entryValue(entry));
    return line + "/>";
}

std::string CPatternLine(std::string_view name, std::string_view relativeSrc) {
    std::string line = "<cpattern";
    appendAttr(line, "name", name);
    appendAttr(line, "src", relativeSrc);
    return line + "/>";
}

std::string PageEntryText(std::string_view name, std::string_view pageFile) {
    std::string line = "<page";
    appendAttr(line, "name", name);
    appendAttr(line, "src", pageFile);
    return line + "/>";
}

std::string ResinstText(std::string_view field, std::string_view text) {
    std::string line = "<resinst";
    // The type attribute is always the literal "string", whatever the text holds.
    appendAttr(line, "type", "string");
    appendAttr(line, "name", field);
    appendAttr(line, "value", text);
    return line + "/>";
}

}  // namespace varno
