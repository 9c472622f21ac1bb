// The core natives under script workloads (arrays, strings, hash tables) against Lua 5.4 twins
// written the same way; prints each benchmark, then a table of script time / Lua time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/MessageBox.h"
#include "compiler/Compiler.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "runtime/ValueOps.h"
#include "startup/Boot.h"

#include "SideBySide.h"

namespace {

using namespace varno;
namespace fs = std::filesystem;

// One workload in both languages: the script is the body of a class (extending
// classes.lang.Object) whose method run() does the work; the Lua chunk defines run().
// The Lua side gets an Array like the kernel's (methods over a table, the same insertion
// sort through get and set), so both sides make the same calls.
using bench::TWorkload;

// Indices are zero-based as on the script side. get and set check 0 <= i < n and shift by one into
// the Lua table, so an out-of-range access raises an error instead of reading nil. sort is an
// insertion sort that goes only through size, get and set, so each comparison and move costs
// method calls.
const char* const kLuaArray =
    "local Array = {} Array.__index = Array\n"
    "function Array.new() return setmetatable({n = 0, x = {}}, Array) end\n"
    "function Array:add(v) self.n = self.n + 1; self.x[self.n] = v; return self end\n"
    "function Array:get(i) if i < 0 or i >= self.n then error('index ' .. i) end return self.x[i + 1] end\n"
    "function Array:set(i, v) if i < 0 or i >= self.n then error('index ' .. i) end self.x[i + 1] = v; return self end\n"
    "function Array:size() return self.n end\n"
    "function Array:sort()\n"
    "  local n, i = self:size(), 1\n"
    "  while i < n do\n"
    "    local v, j = self:get(i), i - 1\n"
    "    while j >= 0 and v < self:get(j) do self:set(j + 1, self:get(j)); j = j - 1 end\n"
    "    self:set(j + 1, v); i = i + 1\n"
    "  end\n"
    "  return self\n"
    "end\n";

// Each entry is a name, a script body and a Lua chunk that should return the same value. The heap
// sort's Lua side uses n // 2 so that the index stays an integer. The substring case uses sub(i %
// 900 + 1, i % 900 + 3) because Lua strings are 1-based with an inclusive end; the largest index,
// 902, stays inside the 1000-character string.
const TWorkload kWorkloads[] = {
    {"array fill + read (10000)",
     "function run() { var a, i, s; a = new Array(); i = 0;\n"
     "  while (i < 10000) { a.add(i * 7 % 1000); i++; }\n"
     "  s = 0; i = 0; while (i < 10000) { s = s + a.get(i); i++; } return s; }\n",
     "function run() local a, i, s = Array.new(), 0, 0\n"
     "  while i < 10000 do a:add(i * 7 % 1000); i = i + 1 end\n"
     "  i = 0 while i < 10000 do s = s + a:get(i); i = i + 1 end return s end\n"},
    {"array sort (300)",
     "function run() { var a, i; a = new Array(); i = 0;\n"
     "  while (i < 300) { a.add(i * 7919 % 1000); i++; } a.sort(); return a.get(0) + a.get(299); }\n",
     "function run() local a, i = Array.new(), 0\n"
     "  while i < 300 do a:add(i * 7919 % 1000); i = i + 1 end a:sort() return a:get(0) + a:get(299) end\n"},
    // A heap sort through get and set: what a game's own sort of a large Array does.
    {"array heap sort (200000)",
     "function sift(a, root, last) { var child, t;\n"
     "  while (root * 2 + 1 <= last) { child = root * 2 + 1;\n"
     "    if (child < last && a.get(child) < a.get(child + 1)) child++;\n"
     "    if (a.get(root) < a.get(child)) { t = a.get(root); a.set(root, a.get(child)); a.set(child, t); root = child; }\n"
     "    else return 0; }\n"
     "  return 0; }\n"
     "function run() { var a, i, n, last, t; n = 200000; a = new Array(); i = 0;\n"
     "  while (i < n) { a.add(i * 7919 % 100003); i++; }\n"
     "  i = n - 1; while (i >= 0) { sift(a, i, n - 1); i -= 1; }\n"
     "  last = n - 1; while (last > 0) { t = a.get(0); a.set(0, a.get(last)); a.set(last, t); last -= 1; sift(a, 0, last); }\n"
     "  return a.get(0) + a.get(n - 1) + a.get(n / 2); }\n",
     "local function sift(a, root, last)\n"
     "  while root * 2 + 1 <= last do local child = root * 2 + 1\n"
     "    if child < last and a:get(child) < a:get(child + 1) then child = child + 1 end\n"
     "    if a:get(root) < a:get(child) then local t = a:get(root); a:set(root, a:get(child)); a:set(child, t); root = child\n"
     "    else return 0 end end\n"
     "  return 0 end\n"
     "function run() local n, a, i = 200000, Array.new(), 0\n"
     "  while i < n do a:add(i * 7919 % 100003); i = i + 1 end\n"
     "  i = n - 1 while i >= 0 do sift(a, i, n - 1); i = i - 1 end\n"
     "  local last = n - 1 while last > 0 do local t = a:get(0); a:set(0, a:get(last)); a:set(last, t); last = last - 1; sift(a, 0, last) end\n"
     "  return a:get(0) + a:get(n - 1) + a:get(n // 2) end\n"},
    {"sieve (200000)",
     "function run() { var a, i, j, n, c; n = 200000; a = new Array(); i = 0; while (i < n) { a.add(1); i++; }\n"
     "  a.set(0, 0); a.set(1, 0); i = 2;\n"
     "  while (i * i < n) { if (a.get(i) == 1) { j = i * i; while (j < n) { a.set(j, 0); j = j + i; } } i++; }\n"
     "  c = 0; i = 0; while (i < n) { c = c + a.get(i); i++; } return c; }\n",
     "function run() local n, a, i = 200000, Array.new(), 0 while i < n do a:add(1); i = i + 1 end\n"
     "  a:set(0, 0); a:set(1, 0); i = 2\n"
     "  while i * i < n do if a:get(i) == 1 then local j = i * i while j < n do a:set(j, 0); j = j + i end end i = i + 1 end\n"
     "  local c = 0 i = 0 while i < n do c = c + a:get(i); i = i + 1 end return c end\n"},
    {"string build + substring",
     "function run() { var s, i, n, t; s = \"\"; i = 0; while (i < 500) { s = s + \"ab\"; i++; }\n"
     "  n = 0; i = 0; while (i < 2000) { t = s.substring(i % 900, i % 900 + 3); n = n + t.length(); i++; }\n"
     "  return n; }\n",
     "function run() local s, i, n = '', 0, 0 while i < 500 do s = s .. 'ab'; i = i + 1 end\n"
     "  i = 0 while i < 2000 do local t = s:sub(i % 900 + 1, i % 900 + 3); n = n + #t; i = i + 1 end\n"
     "  return n end\n"},
    // Cutting a text into words and building a new one from its characters.
    {"string cut + charAt + concat",
     "function run() { var s, i, n, w, r; s = \"\"; i = 0; while (i < 200) { s = s + \"word\" + i + \" \"; i++; }\n"
     "  n = 0; r = \"\"; i = 0;\n"
     "  while (i < s.length()) { if (s.charAt(i) == 32) n++; else if (s.charAt(i) == 119) r = r.concat(\"w\"); i++; }\n"
     "  w = s.split(\" \"); return n + w.size() + r.length(); }\n",
     "function run() local s, i = '', 0 while i < 200 do s = s .. 'word' .. i .. ' '; i = i + 1 end\n"
     "  local n, r = 0, '' i = 0\n"
     "  while i < #s do local c = s:byte(i + 1) if c == 32 then n = n + 1 elseif c == 119 then r = r .. 'w' end i = i + 1 end\n"
     "  local w = 0 for _ in (s .. ' '):gmatch('([^ ]*) ') do w = w + 1 end\n"
     "  return n + w + #r end\n"},
    {"hash table, string keys (40000)",
     "function run() { var h, i, s; h = new HashTable(); i = 0; while (i < 40000) { h.put(\"k\" + i, i); i++; }\n"
     "  s = 0; i = 0; while (i < 40000) { s = s + h.get(\"k\" + i); i++; } h.free(); return s; }\n",
     "function run() local h, i, s = {}, 0, 0 while i < 40000 do h['k' .. i] = i; i = i + 1 end\n"
     "  i = 0 while i < 40000 do s = s + h['k' .. i]; i = i + 1 end return s end\n"},
    {"hash table, integer keys (40000)",
     "function run() { var h, i, s; h = new HashTable(); i = 0; while (i < 40000) { h.put(i * 7, i); i++; }\n"
     "  s = 0; i = 0; while (i < 40000) { s = s + h.get(i * 7); i++; } h.free(); return s; }\n",
     "function run() local h, i, s = {}, 0, 0 while i < 40000 do h[i * 7] = i; i = i + 1 end\n"
     "  i = 0 while i < 40000 do s = s + h[i * 7]; i = i + 1 end return s end\n"},
    {"light hash table, integer keys (40000)",
     "function run() { var h, i, s; h = new LightHashTable(); i = 0; while (i < 40000) { h.put(i, i); i++; }\n"
     "  s = 0; i = 0; while (i < 40000) { s = s + h.get(i); i++; } h.free(); return s; }\n",
     "function run() local h, i, s = {}, 0, 0 while i < 40000 do h[i] = i; i = i + 1 end\n"
     "  i = 0 while i < 40000 do s = s + h[i]; i = i + 1 end return s end\n"},
};

// ---- The script side: the kernel booted with the core natives ----

// The Kernel laid out by the build: next to the benchmark or in a folder above it.
fs::path BuiltKernel() {
    // Walks from the program directory up through its parents. The equality test stops at the
    // filesystem root, whose parent_path is itself. The empty test ends the walk for a relative
    // path that runs out of components.
    for (fs::path dir = ProgramDir(); !dir.empty(); dir = dir.parent_path()) {
        // The found folder is made absolute and resolved, so the link created later in the
        // temporary directory points at it whatever the current directory is.
        if (fs::is_directory(dir / "Kernel")) return fs::canonical(dir / "Kernel");
        if (dir == dir.parent_path()) break;
    }
    // Reached when no folder on the way up has a Kernel directory. It is thrown out of
    // TScriptSide's constructor on the first call to Script().
    throw std::runtime_error("no Kernel folder next to the benchmark or above it");
}

// The script runtime for the whole process, booted once in a scratch program directory whose
// Kernel entry links to the built kernel. It compiles one class per workload and keeps an instance
// of each alive until it is destroyed.
class TScriptSide {
public:
    TScriptSide() {
        // The process id in the name keeps two benchmark processes running at once from sharing,
        // or deleting, each other's directory.
        m_dir = fs::temp_directory_path() / ("varno-natives-bench-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // create_directory_symlink throws if the link already exists, for example when a directory
        // left behind by an earlier process with the same id is still there.
        fs::create_directory_symlink(BuiltKernel(), m_dir / "Kernel");
        // The program directory is switched to the scratch directory before the host layers are
        // installed and the kernel boots.
        SetProgramDir(m_dir);
        InstallHostLayers();
        Boot();
        // 8 * 1024 = 8192 bytes, the default stack for processes created from now on, which
        // includes each process started by run().
        ProcessGlobals().defaultStackSize = 8 * 1024;
    }
    // Teardown order: the held instances are set to null before ShutdownKernel, so the kernel is
    // still up while they are released.
    ~TScriptSide() {
        for (TValue& v : m_objects) SetNull(v);
        ShutdownKernel();
        std::error_code error;
        // The error_code overload keeps a failed delete from throwing out of the destructor.
        // remove_all does not follow symlinks, so it deletes the Kernel link but not the built
        // Kernel it points to.
        fs::remove_all(m_dir, error);
    }

    // Compiles a workload's script into a fresh class and returns a new instance of it. Names come
    // from m_objects.size(), which grows by one per call, giving NativesBench0, NativesBench1, and
    // so on. The names therefore never collide under RootResource.
    TfObject* instance(const TWorkload& w) {
        auto owned = std::make_unique<TRTTI>("NativesBench" + std::to_string(m_objects.size()), "");
        TRTTI& cls = *owned;
        // Ownership of the class moves to the root resource, but the object itself does not move,
        // so the reference cls stays usable for compiling and instantiating below.
        RootResource()->AddChild(std::move(owned));
        const std::string source = std::string("extends classes.lang.Object;\n") + w.script;
        // A workload that does not compile aborts the whole benchmark program after printing its
        // name and the compiler's message.
        if (auto error = CompileSource(cls, source, RootResource())) {
            std::fprintf(stderr, "%s: %s\n", w.name, error->message.c_str());
            std::abort();
        }
        // The instance is held in m_objects rather than in a local value, which keeps it alive for
        // every timed iteration and until the destructor releases it.
        m_objects.emplace_back();
        SetObject(m_objects.back(), NewInstance(cls));
        return AsObject(m_objects.back());
    }

    // Starts a process on o's method "run" with no arguments and steps it in slices of kRunBudget
    // until it halts. The process is freed each time, so every timed iteration pays for creating
    // and destroying it as well as for the work.
    static std::string run(TfObject& o) {
        TProcess* p = TProcess::Create(o, {}, "run");
        while (!p->halted()) p->Run(kRunBudget);
        // Yields the text of the process result, or "(no result)" when there is none.
        std::string result = p->result() != nullptr ? ToText(*p->result()) : "(no result)";
        // Checked after the result is read, so a run-time error replaces any partial result in the
        // text.
        if (p->errorState() == TErrorState::RunTimeError) result = "(run-time error)";
        TProcess::Free(p);
        return result;
    }

private:
    // The scratch program directory, deleted with everything under it by the destructor.
    fs::path m_dir;
    // One value per compiled workload, in the order instance() was called.
    std::vector<TValue> m_objects;
};

// A function-local static: the kernel boots on the first call, inside the first script benchmark,
// rather than before main. It is torn down at program exit.
TScriptSide& Script() {
    static TScriptSide side;
    return side;
}

// Compiling and creating the instance happen before the timed loop, so only run() is measured. The
// label shows the last run's result; for the first workload both sides return 4995000 (each block
// of 1000 values of i * 7 % 1000 covers 0..999, which sums to 499500, ten times over).
void BM_Script(benchmark::State& state, const TWorkload* w) {
    TfObject* o = Script().instance(*w);
    std::string result;
    for (auto _ : state) result = TScriptSide::run(*o);
    state.SetLabel(result);
}

}  // namespace

// Hands the workloads, the script-side benchmark and the Lua Array to RunSideBySide, which
// registers and runs both sides and prints the ratio table.
int main(int argc, char** argv) { return varno::bench::RunSideBySide(argc, argv, kWorkloads, BM_Script, kLuaArray); }
