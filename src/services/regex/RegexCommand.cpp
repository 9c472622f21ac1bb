// Match, substitute and split with Perl's rules, on top of a compiled pattern.
#include "services/regex/RegexCommand.h"

#include <algorithm>

#include "base/Text.h"

namespace varno {

bool TRegexCommand::match(std::string_view subject, std::vector<TSpan>& spans) const {
    return m_pattern->search(subject, 0, ESearchMode::Normal, spans);
}

namespace {

enum class ECase { Keep, Upper, Lower };

char ChangeCase(char c, ECase how) {
    if (how == ECase::Upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    if (how == ECase::Lower && c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    return c;
}

// Appends replacement text under the case escapes in force. Double-byte characters pass
// unchanged (their second byte may look like an ASCII letter), and a one-letter escape is
// used up by the first character written, letter or not, as in Perl.
class TCaseWriter {
public:
    explicit TCaseWriter(std::string& out) : m_out(out) {}
    void setSpan(ECase how) { m_span = how; }
    void setNext(ECase how) { m_next = how; }
    void write(std::string_view text) {
        if (m_span == ECase::Keep && m_next == ECase::Keep) {
            m_out.append(text);
            return;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
                m_out += c;
                m_out += text[++i];
                m_next = ECase::Keep;
                continue;
            }
            m_out += ChangeCase(c, m_next != ECase::Keep ? m_next : m_span);
            m_next = ECase::Keep;
        }
    }

private:
    std::string& m_out;
    ECase m_span = ECase::Keep;
    ECase m_next = ECase::Keep;
};

}  // namespace

void TRegexCommand::appendReplacement(std::string_view subject, const std::vector<TSpan>& spans,
                                      std::string& out) const {
    TCaseWriter writer(out);
    for (const TPart& part : m_replacement) {
        switch (part.kind) {
        case TPart::EKind::Text:
            writer.write(part.text);
            break;
        case TPart::EKind::Group:
            if (part.group < static_cast<int>(spans.size()) && spans[part.group].matched()) {
                const TSpan span = spans[part.group];
                writer.write(subject.substr(span.start, span.end - span.start));
            }
            break;
        case TPart::EKind::Before:
            writer.write(subject.substr(0, spans[0].start));
            break;
        case TPart::EKind::After:
            writer.write(subject.substr(spans[0].end));
            break;
        case TPart::EKind::Upper: writer.setSpan(ECase::Upper); break;
        case TPart::EKind::Lower: writer.setSpan(ECase::Lower); break;
        case TPart::EKind::End: writer.setSpan(ECase::Keep); break;
        case TPart::EKind::NextUpper: writer.setNext(ECase::Upper); break;
        case TPart::EKind::NextLower: writer.setNext(ECase::Lower); break;
        }
    }
}

int TRegexCommand::substitute(std::string_view subject, std::string& out) const {
    std::vector<TSpan> spans;
    std::string result;
    int replaced = 0;
    std::size_t copied = 0;  // subject bytes up to here are in result
    std::size_t start = 0;
    ESearchMode mode = ESearchMode::Normal;
    while (start <= subject.size()) {
        if (!m_pattern->search(subject, start, mode, spans)) {
            if (mode == ESearchMode::Normal || start >= subject.size()) break;
            // No non-empty match where the last empty one was: go on one byte further.
            ++start;
            mode = ESearchMode::Normal;
            continue;
        }
        const auto from = static_cast<std::size_t>(std::max<std::ptrdiff_t>(spans[0].start, static_cast<std::ptrdiff_t>(copied)));
        result.append(subject.substr(copied, from - copied));
        appendReplacement(subject, spans, result);
        copied = std::max(copied, static_cast<std::size_t>(spans[0].end));
        ++replaced;
        if (!m_global) break;
        // After an empty match, the next one may not be empty at the same place (else the
        // loop would stand still); Perl then tries a non-empty match there first.
        mode = spans[0].start == spans[0].end ? ESearchMode::NotEmptyAtStartAnchored : ESearchMode::Normal;
        start = static_cast<std::size_t>(spans[0].end);
    }
    if (replaced == 0) return 0;
    result.append(subject.substr(copied));
    out = std::move(result);
    return replaced;
}

void TRegexCommand::split(std::string_view subject, int limit, std::vector<std::string>& pieces,
                          std::vector<bool>* unset) const {
    pieces.clear();
    if (unset != nullptr) unset->clear();
    if (subject.empty()) return;
    const TCompiledPattern& pattern = m_splitPattern ? *m_splitPattern : *m_pattern;
    std::vector<TSpan> spans;
    std::size_t start = 0;                // start of the piece being cut
    long long splitsLeft = limit > 0 ? static_cast<long long>(limit) - 1 : -1;  // -1: no bound
    while (start < subject.size() && splitsLeft != 0) {
        // A separator must end after the piece's start: no empty match at the very start.
        if (!pattern.search(subject, start, ESearchMode::NotEmptyAtStart, spans)) break;
        const auto matchStart = static_cast<std::size_t>(spans[0].start);
        const auto matchEnd = static_cast<std::size_t>(spans[0].end);
        if (matchStart < start || matchEnd <= start) break;  // cannot happen; guards the loop
        pieces.emplace_back(subject.substr(start, matchStart - start));
        for (std::size_t g = 1; g < spans.size(); ++g) {
            if (!spans[g].matched() && unset != nullptr) {
                unset->resize(pieces.size() + 1, false);
                unset->back() = true;
            }
            pieces.emplace_back(spans[g].matched() ? subject.substr(spans[g].start, spans[g].length()) : std::string_view());
        }
        start = matchEnd;
        if (splitsLeft > 0) --splitsLeft;
    }
    pieces.emplace_back(subject.substr(start));
    if (limit == 0) {
        while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    }
    if (unset != nullptr) unset->resize(pieces.size(), false);
}

std::string QuoteRegExp(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() * 2);
    for (const char c : text) {
        const bool word = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!word) quoted += '\\';
        quoted += c;
    }
    return quoted;
}

}  // namespace varno
