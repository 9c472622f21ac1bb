// Taking a Perl-style regular-expression text apart: delimiters, flags and the replacement.
#include "services/regex/RegexCommand.h"

#include "base/Text.h"
#include "services/regex/BRegExpError.h"

#include <climits>

namespace varno {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for any byte that is not a hex digit; the \x parsing below uses that both to stop the
// unbraced form and to reject the braced one.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The second byte of a Shift-JIS double-byte character.
bool isTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Punctuation may delimit; an opening bracket delimits up to its closing one.
bool isDelimiter(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Blanks, control bytes and every byte from 0x7F up, which includes every Shift-JIS lead byte,
    // can never delimit.
    if (b <= 0x20 || b >= 0x7F) return false;
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_') return false;
    switch (c) {
    // Closing brackets and the backslash are refused, so a text such as m)x) is reported as not a
    // regular expression.
    case '\\': case ')': case ']': case '}': case '>':
        return false;
    default:
        return true;
    }
}

// The closing bracket of an opening one, or 0 for a plain delimiter.
char closingBracket(char open) {
    switch (open) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    default: return 0;
    }
}

// Every parse error comes through here with the whole command text in front: "s/a/b/q" yields
// "s/a/b/q: unknown flag 'q'".
[[noreturn]] void fail(std::string_view text, const std::string& why) {
    throw EBRegExpError(std::string(text) + ": " + why);
}

// Reads one delimited part from pos (just after its opening delimiter) to the closing
// delimiter, and leaves pos behind that. Escapes are kept for the engine or the replacement
// parser, with two changes: in a pattern, "\<delim>" becomes the delimiter itself (as in
// Perl), and the 0x5C second byte of a double-byte character becomes an escaped backslash,
// so that a kanji such as 0x95 0x5C is matched as itself instead of escaping what follows.
std::string readPart(std::string_view text, std::size_t& pos, char delimiter, bool inPattern) {
    std::string part;
    const char close = closingBracket(delimiter);
    // Counts nested opening brackets, so s{a{2}}{x} ends the pattern at the second closing brace
    // and gives the pattern a{2}, with the inner pair kept.
    int depth = 0;  // bracket pairs opened inside the part
    while (pos < text.size()) {
        const char c = text[pos];
        if (close != 0 && c == delimiter) {
            ++depth;
        } else if (close != 0 && c == close) {
            if (depth == 0) {
                ++pos;
                return part;
            }
            --depth;
        } else if (close == 0 && c == delimiter) {
            ++pos;
            return part;
        }
        // Both bytes of an escape are consumed together, so an escaped delimiter or bracket never
        // ends the part and is never counted in depth.
        if (c == '\\' && pos + 1 < text.size()) {
            const char next = text[pos + 1];
            // Only a plain delimiter in a pattern loses its backslash: "/a\/b/" gives the pattern
            // a/b. With brackets, and in replacements, the backslash stays for the engine or for
            // parseReplacement, whose default case yields the byte itself.
            if (!(inPattern && close == 0 && next == delimiter)) part += '\\';
            part += next;
            pos += 2;
            continue;
        }
        // A lead byte with a valid second byte is copied as a pair, so that second byte is never
        // taken as a delimiter, bracket or escape.
        if (IsLeadByte(static_cast<unsigned char>(c)) && pos + 1 < text.size() &&
            isTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
            part += c;
            // Doubling the 0x5C second byte keeps the engine and parseReplacement from reading it
            // as an escape of the byte that follows.
            if (text[pos + 1] == '\\') part += '\\';
            part += text[pos + 1];
            pos += 2;
            continue;
        }
        part += c;
        ++pos;
    }
    // Reached when the text ends first; for a bracket the message names the closing one, so "m<ab"
    // reports a missing >.
    fail(text, std::string("missing closing delimiter ") + (close != 0 ? close : delimiter));
}

// Parses a replacement as read by readPart() into literal runs and group references.
std::vector<TRegexCommand::TPart> parseReplacement(std::string_view text, std::string_view raw) {
    using TPart = TRegexCommand::TPart;
    std::vector<TPart> parts;
    std::string literal;
    // Flushes the pending literal first so that the parts keep their order; the literal is cleared
    // because it was moved from.
    auto addSpecial = [&](TPart::EKind kind, int group) {
        if (!literal.empty()) parts.push_back(TPart{TPart::EKind::Text, std::move(literal), 0});
        literal.clear();
        parts.push_back(TPart{kind, {}, group});
    };

    std::size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            const char e = raw[i + 1];
            i += 2;
            switch (e) {
            case 'n': literal += '\n'; break;
            case 't': literal += '\t'; break;
            case 'r': literal += '\r'; break;
            case 'f': literal += '\f'; break;
            case 'e': literal += '\x1b'; break;
            case 'a': literal += '\a'; break;
            // \0 takes at most two more octal digits: \012 gives byte 10, and \08 gives a zero
            // byte followed by a literal 8.
            case '0': {
                int value = 0;
                for (int n = 0; n < 2 && i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++n) value = value * 8 + (raw[i++] - '0');
                literal += static_cast<char>(value);
                break;
            }
            case 'x': {
                int value = 0;
                if (i < raw.size() && raw[i] == '{') {
                    // The braced form must close and stay within one byte; its digits are checked
                    // one by one, so \x{100} fails at its third digit, while \x{} gives a zero
                    // byte.
                    const std::size_t close = raw.find('}', i);
                    if (close == std::string_view::npos) fail(text, "missing } after \\x{ in the replacement");
                    for (std::size_t k = i + 1; k < close; ++k) {
                        const int digit = hexValue(raw[k]);
                        if (digit < 0) fail(text, "bad hexadecimal digit in \\x{} in the replacement");
                        value = value * 16 + digit;
                        if (value > 0xFF) fail(text, "\\x{} beyond 0xFF in the replacement (texts are bytes)");
                    }
                    i = close + 1;
                } else {
                    // Unbraced, at most two hex digits are taken: \x41B gives byte 0x41 and then a
                    // literal B, and \xZ gives a zero byte and then Z.
                    for (int n = 0; n < 2 && i < raw.size() && hexValue(raw[i]) >= 0; ++n) value = value * 16 + hexValue(raw[i++]);
                }
                literal += static_cast<char>(value);
                break;
            }
            // Case escapes become parts of their own, applied later by TCaseWriter while the
            // replacement is written out.
            case 'U': addSpecial(TPart::EKind::Upper, 0); break;
            case 'L': addSpecial(TPart::EKind::Lower, 0); break;
            case 'E': addSpecial(TPart::EKind::End, 0); break;
            case 'u': addSpecial(TPart::EKind::NextUpper, 0); break;
            case 'l': addSpecial(TPart::EKind::NextLower, 0); break;
            case 'Q':
                // fail throws, so this case never falls into default.
                fail(text, "the escape \\Q is not supported in a replacement");
            default:
                // Only one digit is read after a backslash: \12 is group 1 followed by a literal
                // 2.
                if (e >= '1' && e <= '9') {
                    addSpecial(TPart::EKind::Group, e - '0');
                } else {
                    literal += e;  // \\ \$ \/ and every other escaped byte stand for themselves
                }
            }
            continue;
        }
        if (c == '$' && i + 1 < raw.size()) {
            const char d = raw[i + 1];
            if (d == '&') {
                addSpecial(TPart::EKind::Group, 0);
                i += 2;
                continue;
            }
            if (d == '`' || d == '\'') {
                addSpecial(d == '`' ? TPart::EKind::Before : TPart::EKind::After, 0);
                i += 2;
                continue;
            }
            // A plain $ takes every digit that follows, and ${n} needs its closing brace: $12x is
            // group 12 then x, while ${1x} and $x stay literal text.
            const bool braced = d == '{';
            std::size_t k = i + (braced ? 2 : 1);
            const std::size_t first = k;
            long long group = 0;
            while (k < raw.size() && isDigit(raw[k])) {
                group = group * 10 + (raw[k] - '0');
                // Clamping after each digit stops a long digit run from overflowing long long,
                // since the next step multiplies the clamped value only by ten.
                if (group > INT_MAX / 16) group = INT_MAX / 16;  // far beyond any group: reads as unset
                ++k;
            }
            const bool closed = !braced || (k < raw.size() && raw[k] == '}');
            if (k > first && closed) {
                addSpecial(TPart::EKind::Group, static_cast<int>(group));
                i = braced ? k + 1 : k;
                continue;
            }
        }
        literal += c;  // a lone $ or backslash stands for itself
        ++i;
    }
    if (!literal.empty()) parts.push_back(TPart{TPart::EKind::Text, std::move(literal), 0});
    return parts;
}

}  // namespace

std::shared_ptr<const TRegexCommand> TRegexCommand::Parse(std::string_view text) {
    std::shared_ptr<TRegexCommand> command(new TRegexCommand());
    std::size_t pos = 0;
    char delimiter = '/';
    // A bare slash starts a match; m or s must be followed by a delimiter, so plain text or "mx"
    // is refused instead of being read as a pattern.
    if (!text.empty() && text[0] == '/') {
        pos = 1;
    } else if (text.size() >= 2 && (text[0] == 'm' || text[0] == 's') && isDelimiter(text[1])) {
        if (text[0] == 's') command->m_kind = ERegexKind::Substitute;
        delimiter = text[1];
        pos = 2;
    } else {
        fail(text, "not a regular expression (expected /pattern/flags or s/pattern/replacement/flags)");
    }

    // pos is left just behind the pattern's closing delimiter, where the replacement or the flags
    // begin.
    const std::string pattern = readPart(text, pos, delimiter, true);
    std::string replacement;
    if (command->m_kind == ERegexKind::Substitute) {
        char second = delimiter;
        if (closingBracket(delimiter) != 0) {
            // s{pattern}{replacement}: the replacement has its own delimiters, after blanks.
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) ++pos;
            // Any delimiter may open the replacement, so s{a}/b/ is accepted with the replacement
            // b.
            if (pos >= text.size() || !isDelimiter(text[pos])) fail(text, "missing the replacement's delimiter");
            second = text[pos++];
        }
        // Read with inPattern false, so escaped delimiters keep their backslash for
        // parseReplacement.
        replacement = readPart(text, pos, second, false);
    }

    TPatternOptions options;
    // Every byte after the last delimiter must be a flag, so a trailing blank fails as an unknown
    // flag; a flag may repeat, and g is accepted on a match as well.
    for (; pos < text.size(); ++pos) {
        switch (text[pos]) {
        case 'g': command->m_global = true; break;
        case 'i': options.caseless = true; break;
        case 'm': options.multiline = true; break;
        case 's': options.dotAll = true; break;
        case 'x': options.extended = true; break;
        default: fail(text, std::string("unknown flag '") + text[pos] + "'");
        }
    }

    try {
        command->m_pattern = std::make_unique<TCompiledPattern>(pattern, options);
        // Only the exact pattern ^ without m gets a second, multiline compilation for split to
        // use; a pattern such as ^a is left alone.
        if (pattern == "^" && !options.multiline) {
            TPatternOptions lines = options;
            lines.multiline = true;
            command->m_splitPattern = std::make_unique<TCompiledPattern>(pattern, lines);
        }
    } catch (const EBRegExpError& error) {
        // The engine's message is thrown again with the command text in front.
        fail(text, error.what());
    }
    // Parsed only after the pattern compiled; for a match the replacement is empty and gives no
    // parts.
    command->m_replacement = parseReplacement(text, replacement);
    return command;
}

}  // namespace varno
