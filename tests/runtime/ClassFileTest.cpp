// The compiled class file: round trip, the reasons to refuse a file, and hostile bytes.
#include <gtest/gtest.h>

#include "RuntimeFixture.h"
#include "base/Error.h"
#include "base/Text.h"
#include "runtime/ByteStream.h"
#include "runtime/ClassFile.h"
#include "runtime/CodeVerifier.h"
#include "runtime/Peephole.h"
#include "runtime/Symbols.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

using test::TAsm;
using test::TUpcallScope;
using test::TRootScope;
using test::TTestFolder;
using test::Words;

// The age written into the file by WriteClassFile and expected again by read() unless a test
// passes another. A read with any other age, as kAge + 1 in the refusal test, returns false
// instead of throwing.
constexpr std::int32_t kAge = 0x5A5A1234;

// A global variable node: a name and a value cell.
class TTestGlobal : public TResource {
public:
    explicit TTestGlobal(std::string name) : TResource(std::move(name), "") {}
    // TestRelink insists that a kind 1 record names a resource whose ValueCell is not null. The
    // fixture also takes RefOf this cell for the $g operand, so the re-linked word must equal the
    // one written.
    TValue* ValueCell() override { return &m_value; }

private:
    TValue m_value;
};

// Patches the operands named by a block's records, as re-linking does.
void TestRelink(TCompiledInfo& info, TRTTI& cls) {
    // The round trip checks the result as tick->Code()->cls() == &c, so the block ends up bound to
    // the class being read, not to the one that wrote it.
    info.setClass(&cls);
    // The parts are joined without a space. A record "Class" with text "classes.X" gives
    // "Classclasses.X is not found."
    auto notFound = [](const std::string& what) { throw EVarno(what + " is not found."); };
    for (const TCInfoElem& elem : info.symbols().elements) {
        for (std::uint32_t at : elem.offsets) {
            switch (elem.kind) {
                case 1: {
                    // A kind 1 record with no name leaves both operand words unchanged.
                    if (elem.text.empty()) break;
                    TResource* global = FindResource(elem.text);
                    if (global == nullptr || global->ValueCell() == nullptr) notFound("Value" + elem.text);
                    // The word keeps all but its low eight bits and gets tvRef in them. The next
                    // word then receives the reference to the global's cell.
                    info.setWord(at + 4, (info.word(at + 4) & ~0xFFu) | static_cast<std::uint32_t>(tvRef));
                    info.setWord(at + 8, RefOf(global->ValueCell()));
                    break;
                }
                // MemberIndexOf appends a name it does not know: ClassTest expects "delta" at
                // index 3 after three members. So a member record never reaches notFound.
                case 4: info.setWord(at + 4, static_cast<std::uint32_t>(cls.MemberIndexOf(elem.text))); break;
                case 5: info.setWord(at + 4, static_cast<std::uint32_t>(Intern(elem.text))); break;
                // Kinds 5 and 14 both write an interned symbol, into the first and second operand
                // words respectively. This matches Op_DMemberValPtr {symbol, 0} and Op_DCall {0,
                // symbol, 0} in the fixture.
                case 14: info.setWord(at + 8, static_cast<std::uint32_t>(Intern(elem.text))); break;
                case 15: {
                    // A negative index means the name is not in the class's method table.
                    // ClassTest shows this lookup ignores case ("DRAW" finds draw).
                    const int index = cls.MethodIndexByName(elem.text);
                    if (index < 0) notFound("Method" + elem.text);
                    info.setWord(at + 8, static_cast<std::uint32_t>(index));
                    break;
                }
                case 16: {
                    // A class without a superclass gives nullptr here, so it is reported the same
                    // way as a superclass lacking the method.
                    TFunction* f = cls.SuperClass() ? cls.SuperClass()->MethodByName(elem.text) : nullptr;
                    if (f == nullptr) notFound("Method super." + elem.text);
                    info.setWord(at + 8, f->ref());
                    break;
                }
                case 17: {
                    TFunction* f = cls.MethodByName(elem.text);
                    if (f == nullptr) notFound("native Method" + elem.text);
                    info.setWord(at + 8, f->ref());
                    break;
                }
                // Both kinds resolve a class by full dotted name. Kind 18 patches the second
                // operand, as in Op_Constructor {0, ref`}; kind 32 patches the first, as in Op_Is
                // {ref}.
                case 18:
                case 32: {
                    TRTTI* target = FindClass(elem.text);
                    if (target == nullptr) notFound("Class" + elem.text);
                    info.setWord(at + (elem.kind == 18 ? 8 : 4), target->ref());
                    break;
                }
                default: break;
            }
        }
    }
}

// classes.Base (compiled: member x, function hello, native nat) and classes.Derived
// extending it (member y; hello overridden; a constructor; tick using every kind of
// operand that needs re-linking), plus the global $g.
class ClassFileFixture : public ::testing::Test {
protected:
    ClassFileFixture() {
        // Reading needs this hook to link the code. The refusal test removes it and expects read()
        // to return false.
        m_hooks.compiler().onRelink = TestRelink;
        m_global = m_tree.root().add(std::make_unique<TTestGlobal>("$g"));
        auto* classes = m_tree.root().add(std::make_unique<TTestFolder>("classes"));
        m_base = classes->add(std::make_unique<TRTTI>("Base", ""));
        // Called only for its side effect of giving Base its first member, x. The round trip
        // expects x at index 0 of Derived.
        m_base->MemberIndexOf("x");
        m_baseHello = new TNormalFunction(m_base, Intern("hello"));
        m_baseHello->SetCode(TAsm().op(Op_PushThis).op(Op_Ret).op(Op_Halt).info(m_base));
        m_base->AddOrReplaceMethod(m_baseHello);
        m_native = new TNativeFunction(m_base, Intern("nat"));
        m_base->AddMethod(m_native);
        m_base->SetCode(TAsm().op(Op_Push, {2, 0}).op(Op_Halt).info(m_base));
        // Reading Derived refuses while its superclass is not compiled, so Base is marked compiled
        // before anything is written.
        m_base->SetCompiled(true);

        m_derived = classes->add(std::make_unique<TRTTI>("Derived", ""));
        m_derived->SetSuperClass(m_base);
        // Derived starts with Base's hello and nat in slots 0 and 1. Adding hello below replaces
        // slot 0 in place, which is why the round trip finds m_native still at MethodAt(1).
        m_derived->InheritMethods();
        auto* hello = new TNormalFunction(m_derived, Intern("hello"));
        hello->SetCode(TAsm().op(Op_PushThis).op(Op_Ret).op(Op_Halt).info(m_derived));
        m_derived->AddOrReplaceMethod(hello);
        auto* ctor = new TConstructor(m_derived, Intern("constructor"));
        ctor->SetCode(TAsm().op(Op_PushThis).op(Op_Ret).op(Op_Halt).info(m_derived));
        m_derived->AddOrReplaceMethod(ctor);
        auto* tick = new TNormalFunction(m_derived, Intern("tick"));
        tick->Arguments() = {"n"};
        tick->Locals() = {"i"};
        m_derived->AddOrReplaceMethod(tick);
        // Members are inherited only after the methods. The member order read back is still x then
        // y.
        m_derived->InheritMembers();
        const int y = m_derived->MemberIndexOf("y");

        TAsm a;
        // Each rec(kind, name) marks the next operand for re-linking. Every operand is already
        // written with its linked value, so re-reading must reproduce the same words.
        a.rec(kSourcePointKind, "12").op(Op_PushThis).rec(4, "y").op(Op_SMemberValPtr, {static_cast<std::uint32_t>(y)});
        a.op(Op_Deref).op(Op_Pop);
        a.rec(1, "$g").op(Op_Push, {4, RefOf(m_global->ValueCell())}).op(Op_Deref).op(Op_Pop);
        a.op(Op_PushThis).pushInt(1).rec(15, "hello").op(Op_SCall, {1, 0}).op(Op_Pop);
        a.op(Op_PushThis).rec(14, "hello").op(Op_DCall, {0, static_cast<std::uint32_t>(Intern("hello")), 0}).op(Op_Pop);
        a.op(Op_Push, {0, 0}).rec(18, "classes.Base").op(Op_Constructor, {0, m_base->ref()});
        a.rec(32, "classes.Base").op(Op_Is, {m_base->ref()}).op(Op_Pop);
        a.op(Op_PushThis).rec(17, "nat").op(Op_NativeCall, {0, m_native->ref()}).op(Op_Pop);
        a.op(Op_PushThis).rec(16, "hello").op(Op_SuperCall, {0, m_baseHello->ref()}).op(Op_Pop);
        a.rec(kSourcePointKind, "40").op(Op_LocalValPtr, {0}).op(Op_Deref).op(Op_Pop);
        a.op(Op_ArgValPtr, {0}).op(Op_Deref).op(Op_Pop);
        a.pushString("hi").op(Op_Pop);
        a.op(Op_PushThis).rec(5, "y").op(Op_DMemberValPtr, {static_cast<std::uint32_t>(Intern("y")), 0}).op(Op_Deref).op(Op_Pop);
        a.op(Op_PushThis).op(Op_Ret).op(Op_Halt);
        tick->SetCode(a.info(m_derived));
        // The code is rewritten by Peephole before it is written. The round trip therefore
        // compares against the optimized words.
        Peephole(*tick->Code());

        m_derived->SetCode(TAsm().rec(kSourcePointKind, "0").op(Op_Push, {2, 0}).op(Op_Halt).info(m_derived));
        m_derived->SetCompiled(true);
        // Every test below starts from these bytes, written once per fixture instance.
        m_bytes = WriteClassFile(*m_derived, kAge);
    }

    // Reads bytes into a fresh class named Derived.
    bool read(std::string_view bytes, std::int32_t age = kAge) {
        // A new class per call keeps one read's members, methods or code from leaking into the
        // next. The broken-file message also carries this name, "Derived".
        m_fresh = std::make_unique<TRTTI>("Derived", "");
        return ReadClassFile(*m_fresh, bytes, age);
    }

    // The state every refused or failed read must leave: not compiled, no members, no methods and
    // no code.
    void expectReset() {
        EXPECT_FALSE(m_fresh->Compiled());
        EXPECT_EQ(m_fresh->Members().count(), 0);
        EXPECT_TRUE(m_fresh->Methods().empty());
        EXPECT_EQ(m_fresh->Code(), nullptr);
    }

    TUpcallScope m_hooks;
    TRootScope m_tree;
    TResource* m_global = nullptr;
    TRTTI* m_base = nullptr;
    TNormalFunction* m_baseHello = nullptr;
    TNativeFunction* m_native = nullptr;
    TRTTI* m_derived = nullptr;
    std::string m_bytes;
    std::unique_ptr<TRTTI> m_fresh;
};

TEST_F(ClassFileFixture, RoundTripRebuildsTheClassAndItsCode) {
    ASSERT_TRUE(read(m_bytes));
    TRTTI& c = *m_fresh;
    EXPECT_TRUE(c.Compiled());
    EXPECT_EQ(c.SuperClass(), m_base);
    ASSERT_EQ(c.Members().count(), 2);
    EXPECT_EQ(c.Members().nameAt(0), "x");
    EXPECT_EQ(c.Members().nameAt(1), "y");
    ASSERT_EQ(c.Methods().size(), m_derived->Methods().size());
    for (std::size_t i = 0; i < c.Methods().size(); ++i) {
        const TFunction* mine = c.Methods()[i];
        const TFunction* theirs = m_derived->Methods()[i];
        EXPECT_EQ(mine->NameText(), theirs->NameText()) << i;
        EXPECT_EQ(mine->kind(), theirs->kind()) << i;
        // Ownership must map across: methods Derived owns are owned by the fresh class, and
        // inherited ones by neither.
        EXPECT_EQ(mine->Owner() == &c, theirs->Owner() == m_derived) << i;
    }
    EXPECT_EQ(c.MethodAt(1), m_native) << "inherited entries are the superclass's functions";
    const auto* tick = static_cast<const TNormalFunction*>(c.MethodByName("tick"));
    const auto* original = static_cast<const TNormalFunction*>(m_derived->MethodByName("tick"));
    EXPECT_EQ(tick->Arguments(), original->Arguments());
    EXPECT_EQ(tick->Locals(), original->Locals());
    // Equal words show that every re-linked operand resolved to the same cell, class, function or
    // symbol as before writing.
    EXPECT_EQ(Words(*tick->Code()), Words(*original->Code())) << "re-linked to the same cells, classes, functions";
    EXPECT_EQ(tick->Code()->cls(), &c);
    // The block read back carries a stack depth above zero.
    EXPECT_GT(tick->Code()->maxStackDepth(), 0);
    EXPECT_EQ(Words(*c.Code()), Words(*m_derived->Code()));
    // Writing the read class gives the same bytes.
    EXPECT_EQ(WriteClassFile(c, kAge), m_bytes);
}

TEST_F(ClassFileFixture, RefusalsLeaveTheClassUntouched) {
    EXPECT_FALSE(read(m_bytes, kAge + 1)) << "the source changed";
    expectReset();
    std::string version = m_bytes;
    // The file opens with kClassFileVersion (see the hand-built headers below). Flipping bit 0 of
    // the first byte therefore makes the version disagree.
    version[0] ^= 1;
    EXPECT_FALSE(read(version)) << "another version";

    m_base->SetCompiled(false);
    EXPECT_FALSE(read(m_bytes)) << "superclass not compiled yet";
    expectReset();
    m_base->SetCompiled(true);

    m_hooks.removeCompiler();
    EXPECT_FALSE(read(m_bytes)) << "no way to link the code";
    expectReset();
}

TEST_F(ClassFileFixture, AMissingSuperclassIsAnError) {
    // Renaming Base makes the superclass path "classes.Base" unresolvable. This raises its own
    // error rather than a refusal or a broken-file error.
    m_base->SetName("Renamed");
    try {
        read(m_bytes);
        FAIL();
    } catch (const EVarno& e) {
        // The message text is not in UTF-8, so it is converted with SjisToUtf8 before comparing.
        EXPECT_EQ(SjisToUtf8(e.what()), "SuperClassclasses.Baseはありません。");
    }
}

TEST_F(ClassFileFixture, BrokenFilesRaiseTheBrokenFileErrorAndResetTheClass) {
    const std::string broken = "Class FileDerived is broken";
    auto expectBroken = [&](const std::string& bytes, const std::string& what) {
        try {
            read(bytes);
            ADD_FAILURE() << what;
        } catch (const EVarno& e) {
            EXPECT_EQ(std::string(e.what()), broken) << what;
        }
        expectReset();
    };
    // Every truncation.
    for (std::size_t n = 0; n < m_bytes.size(); ++n) expectBroken(m_bytes.substr(0, n), "cut at " + std::to_string(n));
    expectBroken(m_bytes + "x", "bytes after the end");

    // Counts that promise more than the file holds allocate nothing.
    TByteWriter huge;
    huge.writeInt32(kClassFileVersion);
    huge.writeInt32(kAge);
    huge.writeText("classes.Base");
    // The member count follows version, age and superclass name. A count this large must be
    // rejected as broken instead of being allocated.
    huge.writeInt32(0x7FFFFFFF);
    expectBroken(huge.bytes(), "member count");
    TByteWriter hugeText;
    hugeText.writeInt32(kClassFileVersion);
    hugeText.writeInt32(kAge);
    // The length sits where the superclass name's text begins, with no bytes behind it.
    hugeText.writeInt32(0x7FFFFFF0);
    expectBroken(hugeText.bytes(), "text length");

    // A kind name that is no function kind.
    std::string kind = m_bytes;
    // Function kinds are stored as their type name in text. Changing the second letter of
    // "TConstructor" keeps the length but names no kind.
    const std::size_t at = kind.find("TConstructor");
    ASSERT_NE(at, std::string::npos);
    kind[at + 1] = 'X';
    expectBroken(kind, "kind name");
}

TEST_F(ClassFileFixture, BitFlipsNeverCrashAndNeverLeaveAHalfLoadedClass) {
    int loaded = 0;
    int refused = 0;
    int raised = 0;
    for (std::size_t byte = 0; byte < m_bytes.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = m_bytes;
            // Each byte is tried with each of its 8 bits flipped, one at a time: 8 variants per
            // byte.
            flipped[byte] = static_cast<char>(flipped[byte] ^ (1 << bit));
            try {
                if (read(flipped)) {
                    ++loaded;
                    // Whatever loaded is still code the compiler could have written.
                    for (TFunction* f : m_fresh->Methods()) {
                        // Only methods the fresh class owns and that hold byte code are verified.
                        // Inherited entries belong to Base and come from no file.
                        if (f->Owner() == m_fresh.get() && f->isByteCode()) {
                            auto* code = static_cast<TNormalFunction*>(f)->Code();
                            // VerifyCode must accept the loaded code, given that function's local
                            // count.
                            EXPECT_NO_THROW(VerifyCode(*code, static_cast<TNormalFunction*>(f)->localCount()));
                        }
                    }
                } else {
                    ++refused;
                    EXPECT_FALSE(m_fresh->Compiled());
                }
            } catch (const EVarno&) {
                ++raised;
                expectReset();
            }
        }
    }
    // At least one flip must raise and one must be refused. The number that loaded is only
    // recorded, not bounded.
    EXPECT_GT(raised, 0);
    EXPECT_GT(refused, 0);
    RecordProperty("loaded", loaded);
}

}  // namespace
}  // namespace varno
