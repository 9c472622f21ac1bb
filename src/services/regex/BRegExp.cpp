// The regular-expression service's state: the last command, the mode and what it found.
#include "services/regex/BRegExp.h"

#include "services/regex/BRegExpError.h"
#include "services/regex/PatternCache.h"
#include "services/regex/RegexCommand.h"

namespace varno {

TBRegExp::TBRegExp() = default;
TBRegExp::~TBRegExp() = default;

const TRegexCommand& TBRegExp::command(std::string_view pattern) {
    // The parsed command comes from the shared cache and is fetched again only when the pattern
    // text differs from the last one.
    if (!m_command || pattern != m_commandText) {
        m_command = TPatternCache::Shared().get(pattern);
        // The text is copied because the view passed in may not outlive this call.
        m_commandText.assign(pattern);
    }
    return *m_command;
}

void TBRegExp::forgetResults(EMode mode) {
    // Sets the mode and clears every stored result, so later queries see only the new call's
    // results.
    m_mode = mode;
    m_text.clear();
    m_spans.clear();
    m_pieces.clear();
    m_unsetPieces.clear();
}

bool TBRegExp::match(std::string_view pattern, std::string_view text) {
    forgetResults(EMode::None);  // a failing call leaves no stale results behind
    const TRegexCommand& re = command(pattern);
    // A substitution pattern throws here, and the results were already cleared.
    if (re.kind() != ERegexKind::Match) {
        throw EBRegExpError(std::string(pattern) + ": a substitution cannot be used to match");
    }
    std::vector<TSpan> spans;
    const bool found = re.match(text, spans);
    // The mode becomes AfterMatch even on a failed match, so count gives 0 instead of throwing;
    // the text and spans are kept only on success.
    m_mode = EMode::AfterMatch;
    if (found) {
        m_text.assign(text);
        m_spans = std::move(spans);
    }
    return found;
}

int TBRegExp::substitute(std::string_view pattern, std::string& text) {
    forgetResults(EMode::None);
    const TRegexCommand& re = command(pattern);
    if (re.kind() != ERegexKind::Substitute) {
        throw EBRegExpError(std::string(pattern) + ": not a substitution (expected s/pattern/replacement/)");
    }
    std::string result;
    const int replaced = re.substitute(text, result);
    // text is replaced only when at least one replacement was made; the mode stays None, so count
    // and item throw afterwards.
    if (replaced != 0) text = std::move(result);
    return replaced;
}

int TBRegExp::split(std::string_view pattern, std::string_view text, int limit) {
    forgetResults(EMode::None);
    const TRegexCommand& re = command(pattern);
    if (re.kind() != ERegexKind::Match) {
        throw EBRegExpError(std::string(pattern) + ": a substitution cannot be used to split");
    }
    std::vector<std::string> pieces;
    std::vector<bool> unset;
    // Alongside each piece, re.split records a flag in unset, which itemUnset reports.
    re.split(text, limit, pieces, &unset);
    m_mode = EMode::AfterSplit;
    m_pieces = std::move(pieces);
    m_unsetPieces = std::move(unset);
    return static_cast<int>(m_pieces.size());
}

int TBRegExp::count() const {
    switch (m_mode) {
    case EMode::None:
        throw EBRegExpError("no count now");
    case EMode::AfterSplit:
        return static_cast<int>(m_pieces.size());
    case EMode::AfterMatch:
        break;
    }
    // Counts the leading spans that matched and are not empty, stopping at the first unmatched or
    // empty one: a match whose group 1 is empty gives 1.
    int leading = 0;
    for (const TSpan& span : m_spans) {
        if (!span.matched() || span.start >= span.end) break;
        ++leading;
    }
    return leading;
}

std::string TBRegExp::item(int i) const {
    if (m_mode == EMode::None) throw EBRegExpError("no strings now");
    // The index is checked against count(), so after a match no item past the first unmatched or
    // empty group is available.
    if (i < 0 || i >= count()) throw EBRegExpError("index out of range");
    if (m_mode == EMode::AfterSplit) return m_pieces[static_cast<std::size_t>(i)];
    const TSpan span = m_spans[static_cast<std::size_t>(i)];
    return m_text.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.length()));
}

bool TBRegExp::itemUnset(int i) const {
    // false outside split mode or for an index out of range.
    return m_mode == EMode::AfterSplit && i >= 0 && i < static_cast<int>(m_unsetPieces.size()) &&
           m_unsetPieces[static_cast<std::size_t>(i)];
}

TSpan TBRegExp::span(int i) const {
    // Bounded by the number of stored spans rather than count(), so spans past an empty group can
    // still be read; otherwise a default TSpan is returned.
    if (m_mode != EMode::AfterMatch || i < 0 || i >= static_cast<int>(m_spans.size())) return {};
    return m_spans[static_cast<std::size_t>(i)];
}

}  // namespace varno
