// The tag table, reading resource files and texts into nodes, link, and the by-name operations.
#include "resources/ResourceLoader.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/MessageBox.h"
#include "base/Path.h"
#include "resources/CustomResource.h"
#include "resources/FileOpenError.h"
#include "resources/GlobalValue.h"
#include "resources/MarkupError.h"
#include "resources/MarkupFile.h"
#include "resources/ModuleRes.h"
#include "resources/ResourceHost.h"
#include "resources/ResourceList.h"
#include "resources/ResourceTree.h"
#include "resources/SGML.h"
#include "resources/SystemPath.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/RTTI.h"

namespace varno {
namespace {

// Tags of resource kinds registered at run time (custom kinds), for this context.
struct TResourceKinds final : TKernelPart {
    // Factories keyed by tag name, kept per kernel context rather than in a static.
    std::map<std::string, TResourceFactory> factories;
};

std::map<std::string, TResourceFactory>& Factories() { return Kernel().part<TResourceKinds>().factories; }

// The files being read through link, innermost last: a file that links itself would
// otherwise recurse until the stack is gone.
std::vector<std::string>& OpenFiles() {
    // One list for the whole process, pushed and popped only through TOpenFileScope.
    static std::vector<std::string> files;
    return files;
}

// Links nest at most this deep: a chain of files each linking the next is read that far.
constexpr std::size_t kMaxLinkDepth = 64;

// Marks a file as being read for the lifetime of the scope; the destructor pops it, so an
// exception while reading or building a linked file still unwinds the list.
class TOpenFileScope {
public:
    explicit TOpenFileScope(const std::string& path) {
        // With 64 files already open, opening a 65th throws; nothing has been pushed yet, so no
        // pop is owed.
        if (OpenFiles().size() >= kMaxLinkDepth) throw EMarkupError(path + ": links are nested too deeply.");
        const std::string normal = NormalizePath(path);
        for (const std::string& open : OpenFiles()) {
            // Paths are compared normalized, so one file reached by two spellings of its path is
            // still found.
            if (SamePath(open, normal)) throw EMarkupError(path + ": the file links itself.");
        }
        OpenFiles().push_back(normal);
    }
    ~TOpenFileScope() { OpenFiles().pop_back(); }
    TOpenFileScope(const TOpenFileScope&) = delete;
    TOpenFileScope& operator=(const TOpenFileScope&) = delete;
};

// Built-in tags, matched exactly; RegisterResourceKind cannot replace them.
bool IsOwnTag(std::string_view tag) {
    return tag == "resourcelist" || tag == "classlist" || tag == "class" || tag == "globalvalue" || tag == "link" ||
           tag == "param" || tag == "module";
}

std::unique_ptr<TResource> BuildFolder(const TSGML& element, std::string name, std::string src,
                                       std::string_view baseDir) {
    // Every child is built with the same base directory, that of the file holding this element.
    auto folder = std::make_unique<TResourceList>(std::move(name), std::move(src));
    for (int i = 0; i < element.ChildCount(); ++i) {
        folder->AddChild(BuildResource(element.Child(i), baseDir));  // a null child is skipped
    }
    return folder;
}

std::unique_ptr<TResource> BuildFromText(const std::string& text, std::string_view baseDir, std::string_view source) {
    // An unknown top-level tag throws here, while an unknown nested tag only drops that child.
    const std::unique_ptr<TSGML> element = ReadResourceElement(text, source);
    std::unique_ptr<TResource> node = BuildResource(*element, baseDir);
    if (!node) throw EMarkupError(std::string(source) + ": " + element->GetTagName() + GetMsg(": Invalid Tag Name"));
    return node;
}

// The parent part and the last part of a dotted name.
std::pair<std::string, std::string> SplitLast(std::string_view dottedName) {
    // "root.lib.X" splits into "root.lib" and "X"; "X" alone gives an empty parent part.
    const std::size_t dot = dottedName.rfind('.');
    if (dot == std::string_view::npos) return {std::string(), std::string(dottedName)};
    return {std::string(dottedName.substr(0, dot)), std::string(dottedName.substr(dot + 1))};
}

// Creates a file that AddByName needs, when it is missing and may be written.
void CreateIfMissing(const std::string& path, const std::vector<std::string>& lines) {
    // An empty resolved path or a failed existence check ends here without creating anything.
    const std::string resolved = ResolvePath(path, ResourceBaseDir());
    std::error_code error;
    if (resolved.empty() || std::filesystem::exists(HostPath(resolved), error)) return;
    if (!IsWritablePath(resolved)) {
        ShowMessage(resolved + GetMsg(" Cannot be saved."));
        return;  // reading it then reports the missing file
    }
    // Parent directories are made first, their errors ignored; WriteTextFile then throws if the
    // file still cannot be written.
    std::filesystem::create_directories(HostPath(ParentDir(resolved)), error);
    WriteTextFile(resolved, lines);
}

}  // namespace

void RegisterResourceKind(std::string tag, TResourceFactory factory) {
    // Own tags are ignored without a message; registering a tag again replaces its factory.
    if (IsOwnTag(tag)) return;
    Factories()[std::move(tag)] = std::move(factory);
}

std::unique_ptr<TResource> BuildResource(const TSGML& element, std::string_view baseDir) {
    const std::string& tag = element.GetTagName();
    std::string name = element.GetAttr("name");
    // src is resolved against baseDir, the directory of the file being read.
    std::string src = ResolvePath(element.GetAttr("src"), baseDir);
    // Checked in order: built-in tags, then registered factories, then a class named
    // classes.customres. followed by the tag.
    if (tag == "resourcelist" || tag == "classlist") return BuildFolder(element, std::move(name), std::move(src), baseDir);
    if (tag == "class") return std::make_unique<TRTTI>(std::move(name), std::move(src), element.GetAttr("category"));
    if (tag == "globalvalue") return std::make_unique<TGlobalValue>(std::move(name), std::move(src), element.GetAttr("value"));
    // A link becomes the linked file's whole tree; the link's own name attribute is not used.
    if (tag == "link") return LoadResourceFile(src);
    if (tag == "param") return std::make_unique<TfParam>(std::move(name), std::move(src), element.GetAttr("value"));
    if (tag == "module") return std::make_unique<TModuleRes>(std::move(name), std::move(src));
    if (const auto it = Factories().find(tag); it != Factories().end()) return it->second(element, std::move(name), std::move(src));
    if (!tag.empty() && FindClass("classes.customres." + tag) != nullptr) {
        return std::make_unique<TCustomResource>(element, std::move(name), std::move(src));
    }
    ShowMessage(tag + GetMsg(": Invalid Tag Name"));
    return nullptr;
}

std::unique_ptr<TResource> LoadResourceFile(std::string_view path) {
    const std::string resolved = ResolvePath(path, ResourceBaseDir());
    // When resolution gives an empty path, the path is used as given.
    const std::string file = resolved.empty() ? std::string(path) : resolved;
    // Opened before reading, so links nested in this file see it as open.
    TOpenFileScope open(file);
    const std::string text = ReadTextFile(file);
    // Nested src paths resolve against this file's directory, and the node's Src becomes this
    // file, so SaveResource writes back to it.
    std::unique_ptr<TResource> node = BuildFromText(text, ParentDir(file), file);
    node->SetSrc(file);
    return node;
}

std::unique_ptr<TResource> ReadResourceText(const std::string& text) {
    // Texts not read from a file resolve src against the resource base directory and are reported
    // as "resource text".
    return BuildFromText(text, ResourceBaseDir(), "resource text");
}

TResource* AddByName(std::string_view path, std::string_view dottedName, TAddKind kind) {
    // For "root.lib.X" with GlobalValue the text is a globalvalue tag named X with value 0, added
    // under "root.lib".
    const auto [parentName, last] = SplitLast(dottedName);
    const std::string escapedPath = EscapeAttr(path);
    std::string text;
    switch (kind) {
        case TAddKind::Folder:
            text = "<resourcelist name=\"" + EscapeAttr(last) + "\"></resourcelist>";
            break;
        case TAddKind::GlobalValue:
            text = "<globalvalue name=\"" + EscapeAttr(last) + "\" value=\"0\">";
            break;
        case TAddKind::Class:
            // A new class file gets one line that extends classes.lang.Object.
            CreateIfMissing(std::string(path), {"extends classes.lang.Object;"});
            text = "<class src=\"" + escapedPath + "\">";
            break;
        case TAddKind::LinkedFile:
            // A new linked file holds an empty resourcelist named after the last part.
            CreateIfMissing(std::string(path), {"<resourcelist name=\"" + EscapeAttr(last) + "\">", "</resourcelist>"});
            text = "<link src=\"" + escapedPath + "\">";
            break;
    }
    // For a link this reads the file just created or found; Name and Src are then overwritten for
    // every kind.
    std::unique_ptr<TResource> node = ReadResourceText(text);
    node->SetName(last);
    node->SetSrc(std::string(path));
    TResource* parent = FindResource(parentName);
    // A missing parent drops the new node, though a file may already have been created.
    if (parent == nullptr) return nullptr;
    TResource* raw = node.get();
    parent->AddChild(std::move(node));
    // The node is returned only when AddChild made parent its parent.
    return raw->Parent() == parent ? raw : nullptr;
}

void InsertByName(std::string_view dottedName, std::unique_ptr<TResource> folder) {
    // The last part of the name renames the folder; when no parent is found, the folder is
    // destroyed at return.
    if (!folder) return;
    const auto [parentName, last] = SplitLast(dottedName);
    folder->SetName(last);
    if (TResource* parent = FindResource(parentName)) parent->AddChild(std::move(folder));
}

void DeleteByName(std::string_view dottedName) {
    const auto [parentName, last] = SplitLast(dottedName);
    TResource* parent = FindResource(parentName);
    if (parent == nullptr) return;
    // The node is found by its full dotted name; RemoveChild may raise while a class in its
    // subtree has referenced instances.
    if (TResource* node = FindResource(dottedName)) parent->RemoveChild(node);
}

void SaveResource(TResource& node) {
    // A node with no file is refused by its full name, an unwritable file by its path; neither
    // case throws.
    if (node.Src().empty()) {
        ShowMessage(FullName(node) + GetMsg(" Cannot be saved."));
        return;
    }
    if (!IsWritablePath(node.Src())) {
        ShowMessage(node.Src() + GetMsg(" Cannot be saved."));
        return;
    }
    TLines lines;
    // The whole subtree is written from an empty indent and replaces the node's file.
    node.WriteTo(lines, "");
    WriteTextFile(node.Src(), lines);
}

void SaveByName(std::string_view dottedName) {
    if (TResource* node = FindResource(dottedName)) SaveResource(*node);
}

void InstallResourceLayer() {
    TKernel& kernel = Kernel();
    // Both host and compiler are kernel parts, so the pointers installed stay valid as long as the
    // kernel context.
    kernel.setResourceHost(&kernel.part<TResourceHost>());
    kernel.setCompiler(&kernel.part<TResourceCompilerHost>());
}

}  // namespace varno
