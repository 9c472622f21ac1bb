// The generator resource: reading its tag, its initialization steps, writing it back and its destruction.
#include "resources/page/Generator.h"

#include <algorithm>

#include "base/Error.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceTree.h"
#include "resources/SGML.h"
#include "resources/SystemPath.h"
#include "resources/TagText.h"
#include "runtime/Function.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/NativeContract.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/Symbols.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

// The constructor uses these prefixes to sort tag attributes into m_insts and m_consts, storing
// each name without its prefix.
constexpr std::string_view kInstPrefix = "inst_";
constexpr std::string_view kConstPrefix = "const_";

// The first entry with a matching name wins. A missing name and an empty value both give "", so
// callers cannot tell them apart.
std::string FindEntry(const std::vector<std::string>& entries, std::string_view name) {
    for (const std::string& entry : entries) {
        if (EntryName(entry) == name) return std::string(EntryValue(entry));
    }
    return {};
}

// The constructor's parameter names, in order; none when the class has no byte-code
// constructor of its own or inherited.
std::vector<std::string> ConstructorParameters(TRTTI& cls) {
    // A constructor that is not a TNormalFunction, or no constructor at all, gives no parameters,
    // so create builds a call with no arguments.
    auto* constructor = dynamic_cast<TNormalFunction*>(cls.Constructor());
    if (constructor == nullptr) return {};
    return constructor->Arguments();
}

}  // namespace

bool ClassHasMember(const TRTTI& cls, std::string_view name) {
    // A negative symbol means the name has no symbol at all, so no class can have it as a member.
    // The lookup uses a fresh cache of -1 on each call.
    const std::int32_t symbol = FindSymbol(name);
    std::int32_t cache = -1;
    return symbol >= 0 && cls.FindMember(symbol, cache) >= 0;
}

std::string_view EntryName(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::string_view EntryValue(std::string_view entry) {
    const std::size_t eq = entry.find('=');
    return eq == std::string_view::npos ? std::string_view{} : entry.substr(eq + 1);
}

// className is read once here; the name and src are passed in separately and kept by TResource.
TGenerator::TGenerator(const TSGML& element, std::string name, std::string src)
    : TResource(std::move(name), std::move(src)), m_className(element.GetAttr("className")) {
    for (int i = 0; i < element.AttrCount(); ++i) {
        const std::string attr = element.AttrName(i);
        // The size check skips a bare "inst_" attribute, which would give an entry with an empty
        // name. inst_x="5" is stored as "x=5", and attributes with neither prefix are not kept in
        // either list.
        if (attr.starts_with(kInstPrefix) && attr.size() > kInstPrefix.size()) {
            m_insts.push_back(attr.substr(kInstPrefix.size()) + "=" + element.AttrValue(i));
        } else if (attr.starts_with(kConstPrefix) && attr.size() > kConstPrefix.size()) {
            m_consts.push_back(attr.substr(kConstPrefix.size()) + "=" + element.AttrValue(i));
        }
    }
}

// The object in the generator's global forgets the generator, when it still points here,
// so that no script reaches a freed node through _generator.
TGenerator::~TGenerator() {
    // Nothing is looked up during teardown, without a root, or for an unnamed generator, since
    // there would be no global to inspect.
    if (Kernel().tearingDown() || Kernel().root() == nullptr || Name().empty()) return;
    const TValue* cell = GlobalCell(Name());
    TfObject* object = cell != nullptr ? ObjectOf(*cell) : nullptr;
    if (object == nullptr || object->rtti() == nullptr) return;
    std::int32_t cache = -1;
    const int field = object->rtti()->FindMember(kSymGenerator, cache);
    if (field < 0) return;
    TValue& slot = object->member(field);
    // The slot is cleared only when it still holds this generator. If another generator has since
    // been stored there, it is left as it is and the mismatch is logged.
    if (NativeOf<THostObject>(slot) == this) {
        SetNull(slot);
        Log("TGenerator.Destroy :" + Name() + " matched.");
    } else {
        Log("TGenerator.Destroy : " + Name() + " UNmatched.");
    }
}

std::string TGenerator::Inst(std::string_view name) const { return FindEntry(m_insts, name); }

std::string TGenerator::Const(std::string_view name) const { return FindEntry(m_consts, name); }

void TGenerator::SetInstAttr(std::string_view name, std::string_view text) {
    // Only the first matching entry is removed, and the new one is appended at the end, so the
    // order changes. With {"x=1","y=2"}, setting x to "3" gives {"y=2","x=3"}.
    const auto same = [&](const std::string& entry) { return EntryName(entry) == name; };
    const auto found = std::find_if(m_insts.begin(), m_insts.end(), same);
    if (found != m_insts.end()) m_insts.erase(found);
    if (!text.empty()) m_insts.push_back(std::string(name) + "=" + std::string(text));
}

void TGenerator::create() {
    // ClassMissing is set before the lookup so that every early return, including the silent one
    // for a non-class node and the throw for an uncompiled class, is counted as Failed by
    // InitStep.
    m_state = TGenState::ClassMissing;
    TResource* node = FindResource(m_className);
    if (node == nullptr) {
        ReportError(GetMsg("Class") + m_className + GetMsg(" does not exist. Cannot create."), true);
        return;
    }
    auto* cls = dynamic_cast<TRTTI*>(node);
    if (cls == nullptr) return;  // a folder or another kind: counted as failed, silently
    if (!cls->Compiled()) throw EVarno(cls->Name() + " has not compiled yet. Cannot create Object.");

    // The state stays Failed unless the generated script evaluates to 0.
    m_state = TGenState::Failed;
    std::string arguments;
    // Arguments follow the constructor's parameter order, and a parameter with no const, or an
    // empty one, becomes null. For parameters (a, b) with consts {"a=3"}, the arguments are
    // "3,null".
    for (const std::string& parameter : ConstructorParameters(*cls)) {
        if (!arguments.empty()) arguments += ",";
        const std::string value = Const(parameter);
        arguments += value.empty() ? "null" : value;
    }
    // The const values are pasted in as source text. With Name "$p", the second line reads $p=new
    // <className>(3,null);
    const std::string program =
        "extends classes.lang.Object;\r\n" + Name() + "=new " + m_className + "(" + arguments + ");\r\n";
    if (EvaluateScript(program) == 0) m_state = TGenState::Created;
}

void TGenerator::initialize() {
    TValue self;
    // The generator itself is put into the global $_tmp_gen, so the generated script can pass it
    // to setGenerator.
    SetNative(self, ref());
    SetGlobal("$_tmp_gen", self);
    TRTTI* cls = FindClass(m_className);
    // When the class cannot be found, the state stays Created, so InitStep counts the generator as
    // Pending and the next step tries again.
    if (cls == nullptr) return;
    std::string program = "extends classes.lang.Object;\r\n";
    for (const std::string& entry : m_insts) {
        // Entries that name no member variable of the class (or its superclasses) are dropped
        // without notice.
        if (!ClassHasMember(*cls, EntryName(entry))) continue;
        // The value is pasted as source, so the entry "hp=100" becomes "$p.hp=100;".
        program += Name() + "." + std::string(EntryName(entry)) + "=" + std::string(EntryValue(entry)) + ";\r\n";
    }
    program += Name() + ".setGenerator($_tmp_gen);\r\n";
    program += Name() + ".onGenerate();\r\n";
    // Fields are set before setGenerator and onGenerate run, so onGenerate sees the initial
    // values.
    m_state = EvaluateScript(program) == 0 ? TGenState::Done : TGenState::Failed;
}

void TGenerator::InitStep(TInitContext& context) {
    // Each call advances at most one stage. The call that runs create ends in Created and counts
    // Pending, so a second call is needed to run initialize and reach Done.
    if (m_state == TGenState::Create) create();
    else if (m_state == TGenState::Created) initialize();
    switch (m_state) {
        case TGenState::Done: ++context.Done; break;
        case TGenState::Created: ++context.Pending; break;
        case TGenState::ClassMissing:
        case TGenState::Failed: ++context.Failed; break;
        case TGenState::Create: break;
    }
}

// The indent is ignored because generator lines carry none.
void TGenerator::WriteTo(TLines& lines, const std::string&) {
    // The "if" guard skips onSaveToGen when the global holds no object, for example after a failed
    // create.
    EvaluateScript("if (" + Name() + ") " + Name() + ".onSaveToGen();");
    // src is written relative to the current resource base directory; an empty src stays empty, so
    // GeneratorLine leaves the attribute out.
    const std::string relative = Src().empty() ? std::string() : RelativePath(Src(), ResourceBaseDir());
    lines.push_back(GeneratorLine(m_className, Name(), relative, m_insts, m_consts));
}

void InstallGeneratorResources() {
    // The factory receives the parsed element together with the name and src that the loader has
    // already taken from it.
    RegisterResourceKind("generator", [](const TSGML& element, std::string name, std::string src) {
        return std::make_unique<TGenerator>(element, std::move(name), std::move(src));
    });
}

}  // namespace varno
