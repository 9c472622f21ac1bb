// What a grammar node can begin with: the sets that let the scanner and the parser skip
// alternatives that cannot match at the current byte or token.
#pragma once

#include <cstdint>

#include "front/GrammarNode.h"

namespace varno {

// Lexical tree, after linking: sets every node's startBytes, nullable and oneByte as the
// least sets that hold for the matcher (a literal of no bytes matches nothing and is
// nullable, an optional group starts only with what its children start with). A node that
// is not nullable can succeed only when the byte at the position is in its startBytes.
// Unlike TFirst's first sets, these sets are exact enough to skip attempts without changing
// any result.
void ComputeByteStarts(TGrammarNode& lexRoot);

// Syntax tree, after linking: sets every node's startKinds and nullable for matching the node
// as a child (through its link), with token kinds numbered by TokenKindIndex. A child that is
// not nullable can match only when the token at the cursor has a kind in its startKinds; an
// attempt that the sets rule out would fail without matching a single token, so skipping it
// leaves the result and the most recently matched position unchanged.
void ComputeTokenStarts(TGrammarNode& gramRoot, const TGrammarNode& lexRoot);

// The number the sets use for a token kind: its index among lexRoot's top-level nodes. Any
// other node, and the end of the tokens, is lexRoot.childCount, which no terminal starts with.
uint32_t TokenKindIndex(const TGrammarNode& lexRoot, const TGrammarNode* kind);

}  // namespace varno
