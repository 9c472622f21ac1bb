// The code generators of the parse-tree nodes, installed by kind into the front end's table.
#pragma once

#include <cassert>
#include <cstdint>

#include "compiler/Context.h"
#include "front/ResList.h"

namespace varno {

// Classes, declarations and statements.
void InstallStatementGenerators();
// Operators, constants, new, is, resource names and argument lists.
void InstallExpressionGenerators();
// Member chains (LVal, LValE).
void InstallChainGenerators();

// Item i of node as a node / a token. A tree that lacks it does not have the shape the
// grammar gives it, which is a defect: EVarno is raised rather than crashing. Every list of a
// script parse tree is a TResList (the script grammar's node registry makes nothing else), so
// the checked cast of TResList::node is left out of this hot path.
[[noreturn]] void MalformedTree(const TResList& node);

inline TResList& Sub(const TResList& node, std::int32_t i) {
    TResultList* item = node.list(i);
    if (item == nullptr) MalformedTree(node);
    assert(dynamic_cast<TResList*>(item) != nullptr);
    return *static_cast<TResList*>(item);
}

inline const TLexElem& Tok(const TResList& node, std::int32_t i) {
    const TLexElem* token = node.token(i);
    if (token == nullptr) MalformedTree(node);
    return *token;
}

// Generates item i of node.
inline std::int32_t Gen(const TResList& node, std::int32_t i, TContext& context) {
    return Sub(node, i).Generate(context);
}

// Restores AddrMode when it leaves scope (normally; after an exception the context is
// thrown away anyway).
class TAddrModeScope {
public:
    TAddrModeScope(TContext& context, bool mode) : m_context(context), m_saved(context.AddrMode) {
        context.AddrMode = mode;
    }
    ~TAddrModeScope() { m_context.AddrMode = m_saved; }
    TAddrModeScope(const TAddrModeScope&) = delete;
    TAddrModeScope& operator=(const TAddrModeScope&) = delete;

private:
    TContext& m_context;
    bool m_saved;
};

}  // namespace varno
