// The backtracking parser that TYup::Parse runs over a token list, with optional memoisation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "front/GrammarNode.h"
#include "front/LexList.h"
#include "front/ResultList.h"
#include "front/Yup.h"

namespace varno {

// Sequences nest about ten deep per level of parentheses or call arguments; past this depth a
// source is rejected instead of exhausting the stack.
constexpr int kMaxParseDepth = 3000;

// The memo and the token kinds of a parse, kept between parses so that a parse allocates
// nothing of its own.
class TParseScratch {
public:
    TParseScratch();
    ~TParseScratch();
    TParseScratch(const TParseScratch&) = delete;
    TParseScratch& operator=(const TParseScratch&) = delete;

    bool busy() const { return m_busy; }

private:
    friend class TParser;
    // The outcome of one attempt of a sequence at a token position.
    struct TMemoEntry {
        int32_t pos = -1;  // the position; -1: empty
        int32_t end = 0;   // cursor after a success; -1 after a failure
        int32_t last = 0;  // most recently matched start after the attempt; -1 if it matched nothing
        std::unique_ptr<TResultList> spare;
    };

    std::vector<TMemoEntry> m_memo;  // kMemoWays entries per memoised sequence
    std::vector<uint32_t> m_kinds;   // the kind index of every token, and of the end
    bool m_busy = false;
};

// One parse of one token list. In memo mode every alternative whose start set rules out the
// token at the cursor is skipped, and the outcome of each attempt of a top-level sequence at a
// token position is remembered (end position and the most recently matched token start it
// left behind), so that an alternative that re-parses the same tokens replays the outcome. A
// replayed success hands over a tree that an abandoned attempt built and gave up, so every
// tree still consists of objects no one else holds; when none is at hand the match runs
// again.
//
// The memo keeps the last kMemoWays positions of each sequence, by position modulo kMemoWays:
// re-parses come right after the attempt they repeat (an assignment's target that turns out
// to be an operand, a for loop that turns out to be a for-in), and a forgotten outcome only
// costs running the match again. A table of every attempt would cost a cache miss for each.
class TParser {
public:
    // lexRoot: the lexical tree the tokens' kinds belong to, for the start sets. scratch must
    // not be in use by another parser.
    TParser(TLexList& tokens, const TGrammarNode& lexRoot, TParseMode mode, int32_t memoRows,
            TParseScratch& scratch);
    ~TParser();
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    // Matches start by its kind from the first token; the result, or nothing when the match
    // fails, leaves tokens over, or nests deeper than kMaxParseDepth. Updates the token list's
    // cursor and most recently matched start.
    std::unique_ptr<TResultList> parse(const TGrammarNode& start);

private:
    using TMemoEntry = TParseScratch::TMemoEntry;
    static constexpr int32_t kMemoWays = 32;
    struct TMatch {
        const TLexElem* token = nullptr;
        std::unique_ptr<TResultList> list;
    };
    struct TTooDeep {};

    bool matchChild(const TGrammarNode& child, TMatch& out);
    bool matchTerminal(const TGrammarNode& node, TMatch& out);
    bool matchChoice(const TGrammarNode& node, TMatch& out);
    bool matchSequence(const TGrammarNode& node, TMatch& out);
    bool runSequence(const TGrammarNode& node, TMatch& out);

    // Removes the items from index `from` on; lists go to discard().
    void discardItems(TResultList& list, int32_t from);
    // Destroys a list given up by backtracking, keeping it (or memoised lists inside it) as
    // the spare of its memo slot when that slot has none.
    void discard(std::unique_ptr<TResultList> list);
    void replay(int32_t last);

    TMemoEntry& entryFor(int32_t row, int32_t pos) {
        return m_entries[static_cast<size_t>(row) * kMemoWays + static_cast<size_t>(pos & (kMemoWays - 1))];
    }
    // The key a list keeps of the attempt that made it; 0 when it does not fit.
    uint32_t memoKey(int32_t row, int32_t pos) const;

    TLexList& m_tokens;
    const int32_t m_count;
    const bool m_prune;  // skip alternatives by their start sets
    const bool m_memo;
    const uint64_t m_memoRows;
    TParseScratch& m_scratch;
    const uint32_t* m_kinds = nullptr;
    TMemoEntry* m_entries = nullptr;
    int32_t m_cursor = 0;
    int32_t m_last = -1;
    uint64_t m_serial = 0;  // counts terminal matches and replays of matches
    int m_depth = 0;
};

}  // namespace varno
