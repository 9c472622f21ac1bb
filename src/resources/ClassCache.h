// Compiling class nodes at initialization, through the compiled-class cache in Temp.
#pragma once

#include <string>
#include <string_view>

namespace varno {

class TRTTI;

// The cache file of a class source: TempName(src, "c123_").
std::string ClassCacheName(std::string_view src);

// Compiles source as the class cls (the compiler's entry, CompileClass),
// around it the cache for a class with a Src: logs "Compiling " + its relative path, then
// loads the class from its cache file when version, source date and superclass match
// (a file that cannot be read, loaded, verified or bound logs "not a valid Class File",
// is deleted, and the source compiles);
// after a compile that leaves the class compiled, the cache file is written. Returns true
// when compilation failed.
bool CompileClassCached(TRTTI& cls, std::string_view source, bool report);

// Writes (or replaces) the cache file of a compiled class with a Src, stamped with its
// source's current date, so that the next start loads this code. Hot reload calls it for
// a class compiled again while the game runs. A Temp that cannot be written is logged.
void StoreClassCache(const TRTTI& cls);

// What an initialization pass does for a pending class (TResourceCompilerHost::compileClass): reads the class's Src as text lines
// (a missing file shows " is not found." and raises EFileOpenError) and compiles it with
// error reports on.
void CompileClassNode(TRTTI& cls);

// Counters for the boot figures: time spent in the compiler proper (waiting attempts
// included) and in cache loads, and how many classes were compiled or loaded.
struct TCompileStats {
    double compileSeconds = 0;
    double cacheSeconds = 0;
    int compiled = 0;
    int fromCache = 0;
};
TCompileStats& CompileStats();

}  // namespace varno
