// Wrappers of markup elements for scripts, one per element, over trees kept for the run.
#include "resources/Element.h"

#include <unordered_map>
#include <vector>

#include "runtime/Kernel.h"
#include "runtime/Value.h"

namespace varno {
namespace {

// The trees handed to scripts, and their elements' wrappers. The trees are held here,
// outside the script heap, so that the memory they own stays reachable for leak checkers.
struct TElementState final : TKernelPart {
    std::vector<std::unique_ptr<TSGML>> roots;
    std::unordered_map<const TSGML*, TfElement*> wrappers;
};

std::vector<std::unique_ptr<TSGML>>& Roots() { return Kernel().part<TElementState>().roots; }

std::unordered_map<const TSGML*, TfElement*>& Wrappers() { return Kernel().part<TElementState>().wrappers; }

}  // namespace

TfElement* TfElement::WrapRoot(std::unique_ptr<TSGML> root) {
    TSGML& element = *root;
    Roots().push_back(std::move(root));
    return WrapInTree(element);
}

TfElement* TfElement::WrapInTree(TSGML& element) {
    auto& wrappers = Wrappers();
    if (const auto it = wrappers.find(&element); it != wrappers.end()) return it->second;
    auto* wrapper = new TfElement(&element);
    wrappers.emplace(&element, wrapper);
    return wrapper;
}

TfElement* TfElement::FromValue(const TValue& value) {
    if (value.tag != tvNative) return nullptr;
    return HostFromRef<TfElement>(value.payload);
}

}  // namespace varno
