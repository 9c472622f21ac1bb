// Writing and reading compiled class files; the reader treats its input as untrusted.
#include "runtime/ClassFile.h"

#include <chrono>
#include <system_error>

#include "base/Error.h"
#include "runtime/ByteStream.h"
#include "runtime/CodeVerifier.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/RTTI.h"
#include "runtime/Symbols.h"

namespace varno {

namespace {

// "はありません。" (there is no such class) in the system's Shift-JIS text.
constexpr const char* kNoSuchClass = "\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42";

// Never returns; the message names the class.
[[noreturn]] void ThrowBroken(const TRTTI& cls) {
    throw EVarno(GetMsg("Class File") + cls.Name() + GetMsg(" is broken"));
}

// Steps 4 to 7 of reading: members, methods, class code, re-linking.
void ReadBody(TRTTI& cls, TByteReader& in, ICompilerHost& compiler) {
    // A member already present, inherited or listed twice, is not added again.
    for (const std::string& name : in.readTextList()) {
        const std::int32_t symbol = Intern(name);
        if (cls.Members().indexOf(symbol) < 0) cls.Members().addSymbol(symbol);
    }
    const std::int32_t methodCount = in.readCount(8);  // a method is at least two texts
    for (std::int32_t i = 0; i < methodCount; ++i) {
        const std::string kind = in.readText();
        const std::string name = in.readText();
        // An unknown kind gives null, and the whole file counts as broken.
        TFunction* function = NewFunctionOfKind(kind, &cls, Intern(name));
        if (function == nullptr) ThrowBroken(cls);
        // Until AddOrReplaceMethod takes it the function is owned here, so a failed Load deletes
        // it before the error goes on.
        try {
            function->Load(in);
        } catch (...) {
            delete function;
            throw;
        }
        cls.AddOrReplaceMethod(function);
    }
    std::unique_ptr<TCompiledInfo> code = ReadCompiledInfo(in);
    VerifyCode(*code, 0);
    cls.SetCode(std::move(code));
    // The file must end exactly where the class code ends; leftover bytes count as broken data.
    if (in.remaining() != 0) throw EBrokenData("bytes after the class code");

    for (TFunction* function : std::vector<TFunction*>(cls.Methods())) {
        // Only this class's own byte-code methods are relinked; inherited ones are left as they
        // are.
        if (function->Owner() == &cls && function->isByteCode()) {
            compiler.relink(*static_cast<TNormalFunction*>(function)->Code(), cls);
        }
    }
    compiler.relink(*cls.Code(), cls);
}

}  // namespace

// Written in the order ReadClassFile reads: version, source age, superclass name (empty for none),
// own members, own methods, class code.
std::string WriteClassFile(const TRTTI& cls, std::int32_t sourceAge) {
    TByteWriter out;
    out.writeInt32(kClassFileVersion);
    out.writeInt32(sourceAge);
    const TRTTI* super = cls.SuperClass();
    out.writeText(super != nullptr ? FullName(*super) : std::string());

    std::vector<std::string> members;
    for (int i = 0; i < cls.Members().count(); ++i) {
        // Members the superclass has are left out; the reader gets them back through
        // InheritMembers.
        if (super == nullptr || super->Members().indexOf(cls.Members().symbolAt(i)) < 0) {
            members.push_back(cls.Members().nameAt(i));
        }
    }
    out.writeTextList(members);

    std::vector<const TFunction*> own;
    for (const TFunction* function : cls.Methods()) {
        if (function->Owner() == &cls) own.push_back(function);
    }
    out.writeInt32(static_cast<std::int32_t>(own.size()));
    for (const TFunction* function : own) function->Save(out);

    if (cls.Code() != nullptr) {
        WriteCompiledInfo(*cls.Code(), out);
    } else {
        // A class without code still writes an empty block, so every file has one for the reader.
        WriteCompiledInfo(TCompiledInfo({}, {}), out);
    }
    return out.bytes();
}

bool ReadClassFile(TRTTI& cls, std::string_view bytes, std::int32_t sourceAge) {
    TByteReader in(bytes);
    std::string superName;
    try {
        // A version or source-age mismatch returns false without touching the class, not an error.
        if (in.readInt32() != kClassFileVersion) return false;
        if (in.readInt32() != sourceAge) return false;
        superName = in.readText();
    } catch (const EBrokenData&) {
        ThrowBroken(cls);
    }
    TRTTI* super = nullptr;
    if (!superName.empty()) {
        super = FindClass(superName);
        if (super == nullptr) throw EVarno(GetMsg("SuperClass") + superName + kNoSuchClass);
        // A file naming the class itself (or a subclass of it) as its superclass belongs to
        // another class: the class would inherit from itself.
        for (const TRTTI* up = super; up != nullptr; up = up->SuperClass()) {
            if (up == &cls) ThrowBroken(cls);
        }
        // Returns false, still before cls changes, when the superclass is not compiled yet.
        if (!super->Compiled()) return false;
        cls.SetSuperClass(super);
    }
    ICompilerHost* compiler = Kernel().compiler();
    if (compiler == nullptr) return false;  // a block that cannot be linked must not run

    try {
        if (super != nullptr) {
            // Inheriting first lets ReadBody skip inherited members and put its own methods after,
            // or in place of, inherited ones.
            cls.InheritMethods();
            cls.InheritMembers();
        }
        ReadBody(cls, in, *compiler);
    } catch (const EBrokenData&) {
        // Any failure resets the class, so it is never left half read; broken data becomes the
        // broken-file error, other errors pass through unchanged.
        cls.Reset();
        ThrowBroken(cls);
    } catch (...) {
        cls.Reset();
        throw;
    }
    cls.SetCompiled(true);
    return true;
}

std::int32_t SourceStamp(const std::filesystem::path& file) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    // A missing or unreadable file gives stamp 0.
    if (error) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Keeps the low 32 bits of the millisecond count: 4294967396 ms (2^32 + 100) gives 100.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

}  // namespace varno
