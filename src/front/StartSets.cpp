// Start sets of grammar nodes: least sets computed by repeating passes until nothing changes,
// following exactly how the scanner and the parser match each kind of node.
#include "front/StartSets.h"

#include <algorithm>
#include <unordered_map>

namespace varno {
namespace {

bool markNullable(TGrammarNode& node) {
    if (node.nullable) return false;
    node.nullable = true;
    return true;
}

// Lexical tree. Choices and sequences match their children through the children's links.
bool updateBytes(TGrammarNode& node) {
    bool changed = false;
    for (int32_t i = 0; i < node.childCount; ++i) changed |= updateBytes(node.children[i]);
    switch (node.kind) {
        case TNodeKind::Literal:
            // A literal of no bytes matches nothing; a literal that begins with the zero byte
            // never matches, as the zero byte ends the text.
            if (node.name.empty()) changed |= markNullable(node);
            else if (node.name[0] != '\0') changed |= node.startBytes.add(static_cast<uint8_t>(node.name[0]));
            break;
        case TNodeKind::Range:
            for (int c = std::max<int>(node.lo, 1); c <= node.hi; ++c) {
                changed |= node.startBytes.add(static_cast<uint8_t>(c));
            }
            break;
        case TNodeKind::Choice:
            for (int32_t i = 0; i < node.childCount; ++i) {
                const TGrammarNode& link = *node.children[i].link;
                changed |= node.startBytes.unite(link.startBytes);
                if (link.nullable) changed |= markNullable(node);
            }
            break;
        case TNodeKind::Sequence: {
            bool repetitionNullable = true;
            if (node.childCount > 0 && node.max >= 1) {
                for (int32_t i = 0; i < node.childCount && repetitionNullable; ++i) {
                    const TGrammarNode& link = *node.children[i].link;
                    changed |= node.startBytes.unite(link.startBytes);
                    repetitionNullable = link.nullable;
                }
            } else {
                repetitionNullable = false;  // no repetition completes
            }
            if (node.min <= 0 || repetitionNullable) changed |= markNullable(node);
            break;
        }
        case TNodeKind::Reference:
            if (node.link != &node) {
                changed |= node.startBytes.unite(node.link->startBytes);
                if (node.link->nullable) changed |= markNullable(node);
            }
            break;
    }
    return changed;
}

// Decides whether node matches exactly one byte of its startBytes. A node met again while it
// is being decided (a reference cycle) is not one: the answer may only err towards no.
class TOneByte {
public:
    bool decide(TGrammarNode& node) {
        const auto [at, fresh] = m_state.try_emplace(&node, TState::Deciding);
        if (!fresh) return at->second == TState::Yes;
        bool one = false;
        switch (node.kind) {
            case TNodeKind::Literal: one = node.name.size() == 1; break;
            case TNodeKind::Range: one = true; break;
            case TNodeKind::Choice:
                one = node.childCount > 0;
                for (int32_t i = 0; i < node.childCount; ++i) one = decide(*node.children[i].link) && one;
                break;
            case TNodeKind::Sequence:
                one = node.childCount == 1 && node.min == 1 && node.max == 1 && decide(*node.children[0].link);
                break;
            case TNodeKind::Reference: one = node.link != &node && decide(*node.link); break;
        }
        m_state[&node] = one ? TState::Yes : TState::No;
        node.oneByte = one;
        return one;
    }

    void decideAll(TGrammarNode& node) {
        decide(node);
        for (int32_t i = 0; i < node.childCount; ++i) decideAll(node.children[i]);
    }

private:
    enum class TState { Deciding, No, Yes };
    std::unordered_map<const TGrammarNode*, TState> m_state;
};

// Syntax tree. Each node's sets describe matching it as a child: a terminal by its own
// link, a choice or a sequence by itself, a reference through its link when that link is a
// choice or a sequence (any other link never matches).
class TKindSets {
public:
    explicit TKindSets(const TGrammarNode& lexRoot)
        : m_lexRoot(lexRoot), m_words(static_cast<size_t>(lexRoot.childCount) / 64 + 1) {}

    void size(TGrammarNode& node) const {
        node.startKinds.assign(m_words, 0);
        node.nullable = false;
        for (int32_t i = 0; i < node.childCount; ++i) size(node.children[i]);
    }

    bool update(TGrammarNode& node) const {
        bool changed = false;
        for (int32_t i = 0; i < node.childCount; ++i) changed |= update(node.children[i]);
        switch (node.kind) {
            case TNodeKind::Literal:
                if (node.link != &node) {
                    const uint32_t kind = TokenKindIndex(m_lexRoot, node.link);
                    if (kind < static_cast<uint32_t>(m_lexRoot.childCount)) changed |= add(node, kind);
                }
                break;
            case TNodeKind::Choice:
                for (int32_t i = 0; i < node.childCount; ++i) {
                    const TGrammarNode& child = node.children[i];
                    changed |= unite(node, child);
                    if (child.nullable) changed |= markNullable(node);
                }
                break;
            case TNodeKind::Sequence: {
                bool repetitionNullable = true;
                if (node.childCount > 0 && node.max >= 1) {
                    for (int32_t i = 0; i < node.childCount && repetitionNullable; ++i) {
                        changed |= unite(node, node.children[i]);
                        repetitionNullable = node.children[i].nullable;
                    }
                } else {
                    repetitionNullable = false;
                }
                if (node.min <= 0 || repetitionNullable) changed |= markNullable(node);
                break;
            }
            case TNodeKind::Reference:
                if (node.link != &node &&
                    (node.link->kind == TNodeKind::Sequence || node.link->kind == TNodeKind::Choice)) {
                    changed |= unite(node, *node.link);
                    if (node.link->nullable) changed |= markNullable(node);
                }
                break;
            case TNodeKind::Range: break;
        }
        return changed;
    }

private:
    static bool add(TGrammarNode& node, uint32_t kind) {
        uint64_t& word = node.startKinds[kind >> 6];
        const uint64_t bit = uint64_t{1} << (kind & 63);
        if (word & bit) return false;
        word |= bit;
        return true;
    }

    static bool unite(TGrammarNode& node, const TGrammarNode& from) {
        bool changed = false;
        for (size_t w = 0; w < node.startKinds.size(); ++w) {
            const uint64_t merged = node.startKinds[w] | from.startKinds[w];
            if (merged != node.startKinds[w]) {
                node.startKinds[w] = merged;
                changed = true;
            }
        }
        return changed;
    }

    const TGrammarNode& m_lexRoot;
    size_t m_words;
};

}  // namespace

void ComputeByteStarts(TGrammarNode& lexRoot) {
    while (updateBytes(lexRoot)) {
    }
    TOneByte().decideAll(lexRoot);
}

void ComputeTokenStarts(TGrammarNode& gramRoot, const TGrammarNode& lexRoot) {
    const TKindSets sets(lexRoot);
    sets.size(gramRoot);
    while (sets.update(gramRoot)) {
    }
}

uint32_t TokenKindIndex(const TGrammarNode& lexRoot, const TGrammarNode* kind) {
    const auto count = static_cast<uint32_t>(lexRoot.childCount);
    const auto base = reinterpret_cast<uintptr_t>(lexRoot.children.get());
    const auto at = reinterpret_cast<uintptr_t>(kind);
    if (at < base || (at - base) % sizeof(TGrammarNode) != 0) return count;
    const uintptr_t index = (at - base) / sizeof(TGrammarNode);
    return index < count ? static_cast<uint32_t>(index) : count;
}

}  // namespace varno
