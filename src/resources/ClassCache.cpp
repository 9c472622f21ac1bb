// The compiled-class cache: a class whose source date is unchanged loads from Temp instead of compiling.
#include "resources/ClassCache.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "base/Path.h"
#include "compiler/Compiler.h"
#include "resources/MarkupFile.h"
#include "resources/SystemPath.h"
#include "runtime/ClassFile.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/NativeRegistry.h"
#include "runtime/RTTI.h"

namespace varno {
namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// Takes a cache file that failed away, so that the next start does not meet it again; the
// class is compiled from its source and the file written anew.
void DropCacheFile(TRTTI& cls, const std::string& cacheFile, const std::string& why) {
    Log(GetMsg("not a valid Class File"));
    Log(cacheFile + ": " + why);
    cls.Reset();
    std::error_code ignored;
    std::filesystem::remove(HostPath(cacheFile), ignored);
}

// True when the class now stands compiled from its cache file. Anything that keeps the
// loaded class from running (a file that is no regular file or too large, broken data,
// code that fails verification or re-linking, natives the kernel cannot bind to it, as when
// the file belongs to another class) drops the file, and the class compiles from source.
bool LoadFromCache(TRTTI& cls, const std::string& cacheFile, std::int32_t stamp) {
    TFileRead read = ReadFileLimited(HostPath(cacheFile), kClassFileLimit);
    if (read.status == TReadStatus::Missing) return false;
    if (read.status != TReadStatus::Ok) {
        DropCacheFile(cls, cacheFile, ReadFailureText("the file", read.status, kClassFileLimit));
        return false;
    }
    const TClock::time_point start = TClock::now();
    bool loaded = false;
    try {
        loaded = ReadClassFile(cls, read.bytes, stamp);
        if (loaded) {
            const TNativeRegistry* natives = BootNatives();
            if (natives != nullptr && !natives->bindsCleanly(cls)) {
                DropCacheFile(cls, cacheFile, "its natives do not match the class");
                loaded = false;
            }
        }
    } catch (const EVarno& e) {
        DropCacheFile(cls, cacheFile, e.what());
        loaded = false;
    }
    CompileStats().cacheSeconds += SecondsSince(start);
    if (loaded) ++CompileStats().fromCache;
    return loaded;
}

void StoreInCache(const TRTTI& cls, const std::string& cacheFile, std::int32_t stamp) {
    if (!IsWritablePath(cacheFile)) return;
    if (!WriteFileBytes(HostPath(cacheFile), WriteClassFile(cls, stamp))) {
        Log(cacheFile + GetMsg(" Cannot be saved."));  // a read-only Temp only costs time
    }
}

}  // namespace

namespace {

struct TCompileStatsPart final : TKernelPart {
    TCompileStats stats;
};

}  // namespace

TCompileStats& CompileStats() { return Kernel().part<TCompileStatsPart>().stats; }

std::string ClassCacheName(std::string_view src) { return TempName(src, "c123_"); }

namespace {

// The date the cache compares: the source file's, 0 for a class without a source file or
// a source that cannot be dated (missing).
std::int32_t StampOf(const TRTTI& cls) { return cls.Src().empty() ? 0 : SourceStamp(HostPath(cls.Src())); }

// Loads the class from its cache file when the source's date `stamp` matches, else
// compiles the source that `readSource` gives (read only then: a warm start reads no source).
template <typename TReadSource>
bool CompileWithCache(TRTTI& cls, std::int32_t stamp, TReadSource&& readSource, bool report) {
    std::string cacheFile;
    if (!cls.Src().empty()) {
        Log("Compiling " + RelativePath(cls.Src(), ResourceBaseDir()));
        cacheFile = ClassCacheName(cls.Src());
        if (LoadFromCache(cls, cacheFile, stamp)) return false;
    }
    const std::string_view source = readSource();
    const TClock::time_point start = TClock::now();
    const bool failed = CompileClass(cls, source, report);
    CompileStats().compileSeconds += SecondsSince(start);
    if (cls.Compiled()) ++CompileStats().compiled;
    if (!cacheFile.empty() && cls.Compiled() && !cls.CompileFailed()) StoreInCache(cls, cacheFile, stamp);
    return failed;
}

}  // namespace

void StoreClassCache(const TRTTI& cls) {
    if (cls.Src().empty() || !cls.Compiled() || cls.CompileFailed()) return;
    StoreInCache(cls, ClassCacheName(cls.Src()), StampOf(cls));
}

bool CompileClassCached(TRTTI& cls, std::string_view source, bool report) {
    return CompileWithCache(cls, StampOf(cls), [source] { return source; }, report);
}

void CompileClassNode(TRTTI& cls) {
    const std::int32_t stamp = StampOf(cls);
    std::string text;
    const auto readSource = [&]() -> std::string_view {
        text = ReadTextFile(cls.Src());
        return text;
    };
    // A source that cannot be dated (missing) is read first, so that its error comes
    // before anything else, as it always has.
    if (stamp == 0) readSource();
    CompileWithCache(
        cls, stamp, [&]() -> std::string_view { return stamp == 0 ? std::string_view(text) : readSource(); }, true);
}

}  // namespace varno
