// The resource node's base behaviour: dotted lookup, initialization passes, common folder.
#include "runtime/Resource.h"

#include "base/Error.h"
#include "runtime/Alias.h"
#include "runtime/CaseFold.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/RTTI.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Byte positions just past each component of a path ("a/b/c" -> 1, 3, 5).
std::vector<std::size_t> ComponentEnds(std::string_view path) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) ends.push_back(i);
    }
    return ends;
}

std::string_view Component(std::string_view path, const std::vector<std::size_t>& ends, std::size_t k) {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1] + 1;
    return path.substr(begin, ends[k] - begin);
}

}  // namespace

TResource::TResource(std::string name, std::string src) : m_src(std::move(src)), m_name(std::move(name)) {}

TResource::~TResource() {
    if (m_scriptValue.tag != tvObject) return;
    // A destructor must not throw: the script's onDestroy and the release report instead.
    try {
        IResourceHost* host = Kernel().resourceHost();
        if (host != nullptr && !Kernel().tearingDown()) host->destroyScriptObject(*this);
        SetNull(m_scriptValue);
    } catch (const EVarno& e) {
        Log(e.what());
    }
}

std::unique_ptr<TIterator> TResource::NewIterator() { return nullptr; }

void TResource::AddChild(std::unique_ptr<TResource>) {}

TResource* TResource::FindChild(std::string_view) { return nullptr; }

TValue* TResource::ValueCell() { return nullptr; }

TValue* TResource::ScriptObject() {
    if (m_scriptValue.tag != tvObject) {
        IResourceHost* host = Kernel().resourceHost();
        if (host != nullptr && !Kernel().tearingDown()) host->makeScriptObject(*this);
    }
    return &m_scriptValue;
}

TResource* TResource::Find(std::string_view name) {
    // An empty name means this node itself, which also ends the recursion on a trailing dot. For
    // example, "a.b" finds child "a" and then asks it for "b".
    if (name.empty()) return this;
    const std::size_t dot = name.find('.');
    const std::string_view head = name.substr(0, dot);
    TResource* child = FindChild(head);
    if (dot != std::string_view::npos) return child != nullptr ? child->Find(name.substr(dot + 1)) : nullptr;
    // A one-part name that is not a child is null everywhere except at the root. There it falls
    // through to class aliases and "$" globals.
    if (child != nullptr || this != Kernel().root()) return child;
    // One-part names at the root also reach short class names and "$" globals.
    if (TRTTI* alias = TAlias::Find(name)) return alias;
    // The name cannot be empty here, since empty names returned above, so front() is safe to read.
    if (name.front() == '$') {
        if (IResourceHost* host = Kernel().resourceHost()) return host->findOrMakeGlobal(name);
    }
    return nullptr;
}

void TResource::RemoveChild(TResource*) {}

bool TResource::Initialize() {
    // Starting at -1 means the first pass never matches, even when it completes nothing.
    std::int32_t previous = -1;
    for (;;) {
        TInitContext context;
        InitStep(context);
        // Any failure in a pass ends initialization at once, so later passes never run.
        if (context.Failed > 0) {
            const std::string message = GetMsg("Initialization Failed");
            Log(message);
            throw EVarno(message);
        }
        // A pass that completes no more nodes than the one before it cannot make progress. For
        // example, Done counts of 3 and then 3 again raise this error.
        if (context.Done == previous) throw EVarno(GetMsg("Recursive Inheritance"));
        previous = context.Done;
        // Only a pass with nothing pending returns, so the result is always true and every other
        // outcome is an exception.
        if (context.Pending == 0) return true;
    }
}

void TResource::InitStep(TInitContext&) {}

void TResource::CommonDir(std::string& directory) {
    if (m_src.empty() || directory.empty()) return;
    // Walking back to the last separator drops the file name. "x/y/f.txt" gives slash 4 and srcDir
    // "x/y", while a source without a separator gives an empty srcDir.
    std::size_t slash = m_src.size();
    while (slash > 0 && !IsSeparator(m_src[slash - 1])) --slash;
    const std::string_view srcDir = std::string_view(m_src).substr(0, slash == 0 ? 0 : slash - 1);
    const auto dirEnds = ComponentEnds(directory);
    const auto srcEnds = ComponentEnds(srcDir);
    std::size_t common = 0;
    while (common < dirEnds.size() && common < srcEnds.size() &&
           SameText(Component(directory, dirEnds, common), Component(srcDir, srcEnds, common))) {
        ++common;
    }
    // No shared first component leaves no common folder. Callers get an empty string.
    if (common == 0) {
        directory.clear();
    } else if (common == 1 && dirEnds[0] == 0) {
        directory = directory.substr(0, 1);  // only the root of an absolute path is shared
    } else {
        // The directory is cut just past the last shared component. "x/y/z" against "x/y/w" gives
        // common 2 and dirEnds[1] = 3, so the result is "x/y".
        directory = directory.substr(0, dirEnds[common - 1]);
    }
}

void TResource::Relocate(std::string_view, std::string_view) {}

void TResource::WriteTo(TLines&, const std::string&) {}

void TResource::DropScriptValues() {
    // Only object and native values are dropped. Other tags stay as they are.
    if (m_scriptValue.tag == tvObject || m_scriptValue.tag == tvNative) m_scriptValue = TValue::Null();
}

void TResource::AddedTo(TResource*) {}

void TResource::MarkValues(ICollector& collector) { collector.markValue(m_scriptValue); }

void TResource::Sweep(ICollector&) {}

void TResource::ListNames(TLines& lines, const std::string& prefix) { lines.push_back(prefix); }

void TResource::ForEach(TResourceIterator& visitor) { visitor.Visit(*this); }

std::unique_ptr<TResource> TResource::Clone() {
    TLines lines;
    // Cloning serializes the node with its own WriteTo and has the host parse that text. The copy
    // therefore holds only what WriteTo records, and without a host there is no copy.
    WriteTo(lines, "");
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    if (IResourceHost* host = Kernel().resourceHost()) return host->readResourceText(text);
    return nullptr;
}

void TResource::ForgetValues() { m_scriptValue = TValue::Null(); }

namespace {

class TForgetValues final : public TResourceIterator {
public:
    void Visit(TResource& node) override { node.ForgetValues(); }
};

}  // namespace

void TResource::ForgetScriptValues() {
    // ForEach decides which nodes are visited. The base visits only this one, so folders must
    // override it to reach their children.
    TForgetValues forget;
    ForEach(forget);
}

void SetRootResource(TResource* root) { Kernel().adoptRoot(root); }

TResource* RootResource() { return Kernel().root(); }

TResource* FindResource(std::string_view dottedName) {
    TResource* root = Kernel().root();
    return root != nullptr ? root->Find(dottedName) : nullptr;
}

TRTTI* FindClass(std::string_view dottedName) {
    if (dottedName.empty()) return nullptr;
    // dynamic_cast gives null for nodes that are not classes.
    return dynamic_cast<TRTTI*>(FindResource(dottedName));
}

std::string FullName(const TResource& node) {
    const TResource* parent = node.Parent();
    // The root's name never enters a path. A node "b" under the root's child "a" is "a.b".
    if (parent == nullptr || parent->Parent() == nullptr) return node.Name();
    return FullName(*parent) + "." + node.Name();
}

}  // namespace varno
