// The compile context, the compile error and the checked access to parse-tree items.
#include "compiler/Context.h"

#include "compiler/CmpError.h"
#include "compiler/Generators.h"
#include "runtime/RTTI.h"

namespace varno {

ECmpError::ECmpError(const std::string& message, const TContext& context)
    : EVarno((context.CurClass != nullptr ? context.CurClass->Name() : std::string()) + ":" + message) {}

TProgWriter& TContext::writer() const {
    if (!Writer) throw EVarno("code written outside a code block");
    return *Writer;
}

void MalformedTree(const TResList& node) {
    throw EVarno("malformed parse tree: " + std::string(node.typeName()));
}

}  // namespace varno
