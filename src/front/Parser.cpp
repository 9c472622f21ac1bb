// The parser: ordered choices, greedy repetitions, unlimited backtracking; each sequence result
// is a fresh list of the class its grammar node's prototype has.
#include "front/Parser.h"

#include <algorithm>
#include <bit>

#include "front/StartSets.h"

namespace varno {

TParseScratch::TParseScratch() = default;
TParseScratch::~TParseScratch() = default;

TParser::TParser(TLexList& tokens, const TGrammarNode& lexRoot, TParseMode mode, int32_t memoRows,
                 TParseScratch& scratch)
    : m_tokens(tokens),
      m_count(tokens.count()),
      m_prune(mode == TParseMode::Memo),
      m_memo(mode == TParseMode::Memo && memoRows > 0),
      m_memoRows(static_cast<uint64_t>(memoRows)),
      m_scratch(scratch) {
    m_scratch.m_busy = true;
    if (m_prune) {
        std::vector<uint32_t>& kinds = m_scratch.m_kinds;
        kinds.resize(static_cast<size_t>(m_count) + 1);
        for (int32_t i = 0; i < m_count; ++i) kinds[static_cast<size_t>(i)] = TokenKindIndex(lexRoot, tokens[i].kind());
        kinds[static_cast<size_t>(m_count)] = TokenKindIndex(lexRoot, nullptr);
        m_kinds = kinds.data();
    }
    if (m_memo) {
        std::vector<TMemoEntry>& entries = m_scratch.m_memo;
        entries.resize(static_cast<size_t>(memoRows) * kMemoWays);
        for (TMemoEntry& entry : entries) entry.pos = -1;
        m_entries = entries.data();
    }
}

TParser::~TParser() {
    // Spares left over belong to no tree: destroy them now, not in some later parse.
    if (m_memo) {
        for (TMemoEntry& entry : m_scratch.m_memo) entry.spare.reset();
    }
    m_scratch.m_busy = false;
}

std::unique_ptr<TResultList> TParser::parse(const TGrammarNode& start) {
    m_cursor = 0;
    m_last = -1;
    TMatch match;
    bool matched = false;
    try {
        switch (start.kind) {
            case TNodeKind::Sequence: matched = matchSequence(*start.link, match); break;
            case TNodeKind::Choice: matched = matchChoice(*start.link, match); break;
            case TNodeKind::Literal: matched = matchTerminal(start, match); break;
            default: break;
        }
    } catch (const TTooDeep&) {
        matched = false;
    }
    m_tokens.setCursor(m_cursor);
    m_tokens.setLastMatched(m_last);
    if (!matched || m_cursor != m_count) return nullptr;
    if (match.token) {
        // A start node that yields a single token: hand it over in a list of the node's class.
        auto list = start.prototype->makeEmpty();
        list->addToken(match.token);
        return list;
    }
    match.list->m_memoKey = 0;
    return std::move(match.list);
}

bool TParser::matchChild(const TGrammarNode& child, TMatch& out) {
    if (child.kind == TNodeKind::Literal) return matchTerminal(child, out);
    // An alternative that cannot begin with the token at the cursor would fail without matching
    // a token: skipping it changes neither the result nor the most recently matched position.
    if (m_prune && !child.mayStartWithKind(m_kinds[m_cursor])) return false;
    const TGrammarNode& link = *child.link;
    if (link.kind == TNodeKind::Sequence) return matchSequence(link, out);
    if (link.kind == TNodeKind::Choice) return matchChoice(link, out);
    return false;
}

bool TParser::matchTerminal(const TGrammarNode& node, TMatch& out) {
    if (m_cursor >= m_count) return false;
    const TLexElem& token = m_tokens[m_cursor];
    if (token.kind() != node.link) return false;
    m_last = token.start();
    ++m_serial;
    ++m_cursor;
    out.token = &token;
    return true;
}

bool TParser::matchChoice(const TGrammarNode& node, TMatch& out) {
    if (++m_depth > kMaxParseDepth) throw TTooDeep{};
    const int32_t entry = m_cursor;
    for (int32_t i = 0; i < node.childCount; ++i) {
        if (matchChild(node.child(i), out)) {
            --m_depth;
            return true;
        }
        m_cursor = entry;
    }
    --m_depth;
    return false;
}

uint32_t TParser::memoKey(int32_t row, int32_t pos) const {
    const uint64_t key = static_cast<uint64_t>(pos) * m_memoRows + static_cast<uint64_t>(row) + 1;
    return key <= UINT32_MAX ? static_cast<uint32_t>(key) : 0;
}

bool TParser::matchSequence(const TGrammarNode& node, TMatch& out) {
    if (!m_memo || node.memoRow < 0) return runSequence(node, out);
    const int32_t at = m_cursor;
    TMemoEntry& entry = entryFor(node.memoRow, at);
    if (entry.pos == at) {
        if (entry.end < 0) {
            replay(entry.last);
            return false;
        }
        if (entry.spare) {
            replay(entry.last);
            out.list = std::move(entry.spare);
            m_cursor = entry.end;
            return true;
        }
        // A success whose tree is still in use: build a fresh one by matching again.
    }
    const uint64_t serial = m_serial;
    const bool matched = runSequence(node, out);
    const bool consumed = m_serial != serial;
    // A failure that matched no token costs no more to repeat than to look up.
    if (matched || consumed) {
        if (entry.pos != at) entry.spare.reset();  // the outcome of another position gives way
        entry.pos = at;
        entry.end = matched ? m_cursor : -1;
        entry.last = consumed ? m_last : -1;
    }
    if (matched) out.list->m_memoKey = memoKey(node.memoRow, at);
    return matched;
}

bool TParser::runSequence(const TGrammarNode& node, TMatch& out) {
    if (++m_depth > kMaxParseDepth) throw TTooDeep{};
    const int32_t entry = m_cursor;
    // The result is made before its children, so that a tree lies in memory in the order the
    // code generator reads it and destroys it; attempts that would fail on their first token
    // are mostly skipped by the start sets before they get here.
    std::unique_ptr<TResultList> result = node.prototype->makeEmpty();
    int32_t repetitions = 0;
    if (node.childCount > 0) {
        while (repetitions < node.max) {
            const int32_t itemsBefore = result->count();
            const int32_t start = m_cursor;
            bool complete = true;
            for (int32_t i = 0; i < node.childCount; ++i) {
                TMatch item;
                if (!matchChild(node.child(i), item)) {
                    complete = false;
                    break;
                }
                if (item.token) {
                    result->addToken(item.token);
                } else {
                    result->addList(std::move(item.list));
                }
            }
            if (!complete) {
                m_cursor = start;
                discardItems(*result, itemsBefore);
                break;
            }
            if (m_cursor == start) {
                // A repetition that consumed nothing would repeat unchanged up to the bound: it
                // counts once if the minimum needs it, and ends the loop.
                if (repetitions < node.min) {
                    ++repetitions;
                } else {
                    discardItems(*result, itemsBefore);
                }
                break;
            }
            ++repetitions;
        }
    }
    --m_depth;
    if (repetitions >= node.min) {
        out.list = std::move(result);
        return true;
    }
    m_cursor = entry;
    discardItems(*result, 0);
    return false;
}

void TParser::discardItems(TResultList& list, int32_t from) {
    for (int32_t i = from; i < list.m_size; ++i) {
        const uintptr_t item = list.items()[i];
        if ((item & TResultList::kTokenTag) == 0) {
            discard(std::unique_ptr<TResultList>(reinterpret_cast<TResultList*>(item)));
        }
    }
    list.shrinkTo(from);
}

void TParser::discard(std::unique_ptr<TResultList> list) {
    if (!m_memo) return;
    if (list->m_memoKey != 0) {
        const uint32_t key = list->m_memoKey - 1;
        const auto row = static_cast<int32_t>(key % m_memoRows);
        const auto pos = static_cast<int32_t>(key / m_memoRows);
        TMemoEntry& entry = entryFor(row, pos);
        if (entry.pos == pos && entry.end >= 0 && !entry.spare) {
            entry.spare = std::move(list);
            return;
        }
    }
    discardItems(*list, 0);
}

void TParser::replay(int32_t last) {
    if (last < 0) return;
    m_last = last;
    ++m_serial;
}

}  // namespace varno
