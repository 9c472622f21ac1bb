// The compiler tests' tree, compile helpers and code renderer.
#include "CompilerFixture.h"

#include <cstdio>

#include "compiler/CompilerHost.h"
#include "runtime/Function.h"
#include "runtime/Opcodes.h"
#include "runtime/Symbols.h"
#include "runtime/ValueOps.h"

namespace varno::test {

// Returns the first child whose name matches under SameText if that child is a folder, otherwise
// adds a new folder; a non-folder child of the same name is left in place and the new folder is
// added beside it.
TFolder& TFolder::folder(const std::string& name) {
    if (auto* existing = dynamic_cast<TFolder*>(FindChild(name))) return *existing;
    return add(std::make_unique<TFolder>(name));
}

// The parent is set before ownership moves into the list; children keep insertion order, so with
// duplicate names FindChild returns the earliest.
void TFolder::AddChild(std::unique_ptr<TResource> child) {
    child->SetParent(this);
    m_items.push_back(std::move(child));
}

TResource* TFolder::FindChild(std::string_view name) {
    for (auto& item : m_items) {
        if (SameText(item->Name(), name)) return item.get();
    }
    return nullptr;
}

void TFolder::InitStep(TInitContext& context) {
    for (auto& item : m_items) item->InitStep(context);
}

// m_savedRoot is read in the initializer list, before SetRootResource replaces the root, so the
// destructor can put it back.
TCompilerTest::TCompilerTest()
    : m_savedRoot(RootResource()), m_root(std::make_unique<TFolder>("kernel")) {
    SetRootResource(m_root.get());
    m_root->folder("classes");
    TFolder& globals = m_root->folder("usrglobal");
    InstallCompiler();
    // The hook captures the globals folder by reference, which stays valid while m_root owns it; a
    // second lookup of a name returns the child found first, so "$g" always yields the same cell,
    // and a non-global child of that name is returned as is.
    m_hooks.resources().onGlobal = [&globals](std::string_view name) -> TResource* {
        if (TResource* found = globals.FindChild(name)) return found;
        return &globals.add(std::make_unique<TGlobal>(std::string(name)));
    };
}

// The tree is destroyed before the previous root is restored, so the runtime never sees a root
// that points at freed folders.
TCompilerTest::~TCompilerTest() {
    m_root.reset();
    SetRootResource(m_savedRoot);
}

// Walks the dotted path one segment at a time, creating missing folders: for "classes.lang" the
// first pass finds the dot at 7 and takes "classes", the second finds none, uses the size 12 and
// takes "lang", and start becomes 13, ending the loop; an empty path leaves the class in the root.
TRTTI& TCompilerTest::addClass(const std::string& folderPath, const std::string& name,
                               std::initializer_list<const char*> members, TRTTI* super) {
    TFolder* folder = m_root.get();
    std::size_t start = 0;
    while (start < folderPath.size()) {
        std::size_t dot = folderPath.find('.', start);
        if (dot == std::string::npos) dot = folderPath.size();
        folder = &folder->folder(folderPath.substr(start, dot - start));
        start = dot + 1;
    }
    // Inheritance runs before the listed members are looked up, so inherited members keep the
    // first indices and the listed names follow them.
    TRTTI& cls = folder->add(std::make_unique<TRTTI>(name, ""));
    if (super != nullptr) {
        cls.SetSuperClass(super);
        cls.InheritMethods();
        cls.InheritMembers();
    }
    // MemberIndexOf is called only for its effect on the class; the returned index is unused.
    for (const char* member : members) cls.MemberIndexOf(member);
    // Marked compiled so the class can serve as a superclass at once.
    cls.SetCompiled(true);
    return cls;
}

// Any kind other than "native", "constructor" or "destructor" makes a normal function; natives are
// appended, the others go through AddOrReplaceMethod.
TFunction& TCompilerTest::addMethod(TRTTI& cls, const std::string& kind, const std::string& name) {
    const std::int32_t symbol = Intern(name);
    TFunction* function;
    if (kind == "native") function = new TNativeFunction(&cls, symbol);
    else if (kind == "constructor") function = new TConstructor(&cls, symbol);
    else if (kind == "destructor") function = new TDestructor(&cls, symbol);
    else function = new TNormalFunction(&cls, symbol);
    if (kind == "native") cls.AddMethod(function);
    else cls.AddOrReplaceMethod(function);
    return *function;
}

TRTTI& TCompilerTest::newClass(const std::string& name) {
    // The source path uses a backslash: "Test" gives "usr\Test.varno", which CompileClass's report
    // repeats.
    return m_root->folder("usr").add(std::make_unique<TRTTI>(name, "usr\\" + name + ".varno"));
}

TRTTI& TCompilerTest::compile(std::string_view source, const std::string& name) {
    TRTTI& cls = newClass(name);
    const auto diagnostic = CompileSource(cls, source, m_root.get());
    // A failure is a non-fatal expectation, so the test goes on with whatever the class declared.
    EXPECT_FALSE(diagnostic.has_value()) << (diagnostic ? diagnostic->message : "") << " in\n" << source;
    return cls;
}

std::string TCompilerTest::errorOf(std::string_view source, const std::string& name) {
    TRTTI& cls = newClass(name);
    const auto diagnostic = CompileSource(cls, source, m_root.get());
    if (!diagnostic) return "ok";
    // Any diagnostic must also leave the class marked as failed.
    EXPECT_TRUE(cls.CompileFailed());
    return diagnostic->message + "@" + std::to_string(diagnostic->offset);
}

namespace {

// Control bytes below 0x20, double quotes and backslashes become \xHH with uppercase hex, so a
// newline prints as \x0A; bytes 0x7F and above pass through unchanged, and the 8-byte buffer holds
// the four characters plus the terminator.
std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Searches the records of one kind for one that lists this offset, giving "?" when none does.
std::string RecordText(const TCompiledInfo& info, std::int32_t kind, std::uint32_t offset) {
    for (const TCInfoElem& elem : info.symbols().elements) {
        if (elem.kind != kind) continue;
        for (std::uint32_t at : elem.offsets) {
            if (at == offset) return elem.text;
        }
    }
    return "?";
}

std::string ValueOperand(const TCompiledInfo& info, std::uint32_t pos) {
    // The low byte of the word after the opcode is the tag and the following word is the payload;
    // a reference is named by the kind-1 record registered at the opcode's own position.
    const TValue v = TValue::Make(static_cast<TVType>(info.word(pos + 4) & 0xFF), info.word(pos + 8));
    switch (v.tag) {
        case tvNull: return "null";
        case tvInt: return std::to_string(v.asInt());
        case tvFloat: return FloatText(v.asFloat()) + "f";
        case tvRef: return std::string("&").append(RecordText(info, 1, pos));
        default: return std::string("tag").append(std::to_string(static_cast<int>(v.tag)));
    }
}

std::string FunctionName(std::uint32_t ref) {
    const TFunction* f = HostFromRef<TFunction>(ref);
    return f != nullptr ? f->NameText() : "nil";
}

std::string ClassName(std::uint32_t ref) {
    const TRTTI* cls = HostFromRef<TRTTI>(ref);
    return cls != nullptr ? FullName(*cls) : "nil";
}

}  // namespace

// The walk advances by each opcode's byte length and stops once fewer than four bytes remain.
std::string CodeText(const TCompiledInfo& info, bool unfuse) {
    std::string out;
    std::uint32_t pos = 0;
    while (pos + 4 <= info.size()) {
        std::uint32_t op = info.word(pos);
        // With unfuse, a fused opcode is replaced by its first part, and its length is taken from
        // that part as well, so the next pass reads the words that follow the first part.
        if (unfuse && IsFused(op)) op = static_cast<std::uint32_t>(FirstPart(static_cast<TOpcode>(op)));
        // An unknown word ends the walk at once; the marker gets its "; " even when nothing came
        // before it.
        if (!IsOpcode(op)) return out + "; <bad " + std::to_string(op) + ">";
        if (!out.empty()) out += "; ";
        std::string text(OpcodeName(op));
        // w(k) is the k-th word of the instruction, where word 0 is the opcode; s(k) prints it
        // signed, so a backward jump shows a negative distance.
        auto w = [&](std::uint32_t k) { return info.word(pos + 4 * k); };
        auto s = [&](std::uint32_t k) { return std::to_string(static_cast<std::int32_t>(w(k))); };
        // A space, then the operand texts, appended in place.
        auto operands = [&text](const auto&... parts) {
            text += ' ';
            ((text += parts), ...);
        };
        std::uint32_t length = OpcodeBytes(static_cast<TOpcode>(op));
        switch (static_cast<TOpcode>(op)) {
            case Op_Push:
            case Op_Push_Deref: operands(ValueOperand(info, pos)); break;
            case Op_PushString:
                // A string instruction is 8 bytes plus the count in its second word, and its text
                // is read up to the first zero byte.
                length = 8 + w(1);
                operands("\"", Printable(reinterpret_cast<const char*>(info.code() + pos + 8)), "\"");
                break;
            case Op_SMemberValPtr:
            case Op_LocalValPtr:
            case Op_ArgValPtr:
            case Op_LocalValPtr_Deref:
            case Op_ArgValPtr_Deref:
            case Op_Jump:
            case Op_JumpZero:
            case Op_Jump_And:
            case Op_Jump_Or:
            case Op_DoForIn: operands(s(1)); break;
            case Op_PushThis_SMemberValPtr:
            case Op_PushThis_SMemberValPtr_Deref: operands(s(2)); break;
            case Op_DMemberValPtr:
            case Op_DMemberValPtr_Deref: operands(SymbolName(static_cast<std::int32_t>(w(1)))); break;
            case Op_DCall: operands(s(1), ",", SymbolName(static_cast<std::int32_t>(w(2)))); break;
            case Op_SCall: operands(s(1), ",", s(2)); break;
            case Op_SuperCall:
            case Op_NativeCall: operands(s(1), ",", FunctionName(w(2))); break;
            case Op_Constructor: operands(s(1), ",", ClassName(w(2))); break;
            case Op_Is: operands(ClassName(w(1))); break;
            // Other opcodes print only their name.
            default: break;
        }
        out += text;
        pos += length;
    }
    return out;
}

// Every whole word is copied first, and the walk then rewrites only opcode positions, so an
// operand that equals a fused opcode value is never changed; an unknown word advances by four
// bytes.
std::vector<std::uint32_t> Words(const TCompiledInfo& info, bool unfuse) {
    std::vector<std::uint32_t> words;
    for (std::uint32_t at = 0; at + 4 <= info.size(); at += 4) words.push_back(info.word(at));
    if (!unfuse) return words;
    std::uint32_t pos = 0;
    while (pos + 4 <= info.size()) {
        std::uint32_t op = info.word(pos);
        if (IsFused(op)) {
            op = static_cast<std::uint32_t>(FirstPart(static_cast<TOpcode>(op)));
            words[pos / 4] = op;
        }
        if (op == static_cast<std::uint32_t>(Op_PushString)) pos += 8 + info.word(pos + 4);
        else pos += IsOpcode(op) ? OpcodeBytes(static_cast<TOpcode>(op)) : 4;
    }
    return words;
}

const TCompiledInfo& MethodCode(const TRTTI& cls, std::string_view name) {
    const TFunction* function = cls.MethodByName(name);
    // The downcast assumes that every byte-code function is a TNormalFunction.
    if (function == nullptr || !function->isByteCode() ||
        static_cast<const TNormalFunction*>(function)->Code() == nullptr) {
        ADD_FAILURE() << "no compiled method " << name;
        // A missing method gives a shared empty block after a non-fatal failure, so callers can
        // still render it, as "".
        static const TCompiledInfo empty({}, {});
        return empty;
    }
    return *static_cast<const TNormalFunction*>(function)->Code();
}

}  // namespace varno::test
