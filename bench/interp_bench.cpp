// The interpreter against Lua 5.4 on the same workloads, run side by side in one process;
// prints each benchmark, then a table of script time / Lua time per workload.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler/Compiler.h"
#include "compiler/CompilerHost.h"
#include "resources/ResourceList.h"
#include "runtime/Alias.h"
#include "runtime/Function.h"
#include "runtime/Kernel.h"
#include "runtime/NativeContract.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/String.h"
#include "runtime/StringDestructor.h"
#include "runtime/ValueOps.h"

#include "SideBySide.h"

namespace {

using namespace varno;

using bench::TWorkload;

// Each entry pairs a script with its Lua twin. The script becomes the body of a class extending
// Object (see instance()), so its top-level functions are methods and `this` is the instance. The
// Lua chunk defines a global run(), and its Mover comes from kLuaPrelude. Both sides compute the
// same value, so the labels from BM_Script and BM_Lua can be compared by eye.
const TWorkload kWorkloads[] = {
    {"fib(25)",
     "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "function run() { return fib(25); }\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "function run() return fib(25) end\n"},
    {"integer loop",
     "function run() { var i, s; s = 0; i = 0; while (i < 1000000) { s = s + i % 7; i++; } return s; }\n",
     "function run() local i, s = 0, 0 while i < 1000000 do s = s + i % 7; i = i + 1 end return s end\n"},
    {"float arithmetic",
     "function run() { var i, x; x = 0.0; i = 0; while (i < 1000000) { x = x * 0.5 + 1.25; i++; } return x; }\n",
     "function run() local i, x = 0, 0.0 while i < 1000000 do x = x * 0.5 + 1.25; i = i + 1 end return x end\n"},
    {"method calls",
     "function step(x) { return x + 1; }\n"
     "function run() { var o, i, s; o = this; s = 0; i = 0; while (i < 300000) { s = o.step(s); i++; } return s; }\n",
     "local C = {} C.__index = C\n"
     "function C.step(self, x) return x + 1 end\n"
     "function run() local o, s, i = setmetatable({}, C), 0, 0 while i < 300000 do s = o:step(s); i = i + 1 end "
     "return s end\n"},
    {"member reads and writes",
     "v = 0;\n"
     "function run() { var o, i; o = this; o.v = 0; i = 0; while (i < 500000) { o.v = o.v + 1; i++; } return o.v; }\n",
     "function run() local o, i = {v = 0}, 0 while i < 500000 do o.v = o.v + 1; i = i + 1 end return o.v end\n"},
    {"mandelbrot (80x60, 50 steps)",
     "function run() { var x, y, cr, ci, zr, zi, t, k, n; n = 0; y = 0;\n"
     "  while (y < 60) { x = 0;\n"
     "    while (x < 80) { cr = x * 0.0375 - 2.0; ci = y * 0.04 - 1.2; zr = 0.0; zi = 0.0; k = 0;\n"
     "      while (k < 50 && zr * zr + zi * zi < 4.0) { t = zr * zr - zi * zi + cr; zi = 2.0 * zr * zi + ci; zr = t; k++; }\n"
     "      n = n + k; x++; }\n"
     "    y++; }\n"
     "  return n; }\n",
     "function run() local n, y = 0, 0\n"
     "  while y < 60 do local x = 0\n"
     "    while x < 80 do local cr, ci, zr, zi, k = x * 0.0375 - 2.0, y * 0.04 - 1.2, 0.0, 0.0, 0\n"
     "      while k < 50 and zr * zr + zi * zi < 4.0 do local t = zr * zr - zi * zi + cr; zi = 2.0 * zr * zi + ci; zr = t; k = k + 1 end\n"
     "      n = n + k; x = x + 1 end\n"
     "    y = y + 1 end\n"
     "  return n end\n"},
    {"n-body (floats on fields)",
     "function run() { var a, b, i, dx, dy, d, s; a = new Mover(0.0, 0.0, 0.01, 0.02); b = new Mover(1.0, 1.0, -0.01, 0.0);\n"
     "  i = 0; s = 0.0;\n"
     "  while (i < 100000) { dx = b.x - a.x; dy = b.y - a.y; d = dx * dx + dy * dy + 0.01;\n"
     "    a.vx = a.vx + dx / d * 0.001; a.vy = a.vy + dy / d * 0.001; b.vx = b.vx - dx / d * 0.001; b.vy = b.vy - dy / d * 0.001;\n"
     "    a.x = a.x + a.vx * 0.01; a.y = a.y + a.vy * 0.01; b.x = b.x + b.vx * 0.01; b.y = b.y + b.vy * 0.01; i++; }\n"
     "  return a.x + b.y; }\n",
     "function run() local a, b = Mover.new(0.0, 0.0, 0.01, 0.02), Mover.new(1.0, 1.0, -0.01, 0.0)\n"
     "  local i = 0\n"
     "  while i < 100000 do local dx, dy = b.x - a.x, b.y - a.y; local d = dx * dx + dy * dy + 0.01\n"
     "    a.vx = a.vx + dx / d * 0.001; a.vy = a.vy + dy / d * 0.001; b.vx = b.vx - dx / d * 0.001; b.vy = b.vy - dy / d * 0.001\n"
     "    a.x = a.x + a.vx * 0.01; a.y = a.y + a.vy * 0.01; b.x = b.x + b.vx * 0.01; b.y = b.y + b.vy * 0.01; i = i + 1 end\n"
     "  return a.x + b.y end\n"},
    {"game frame (2000 objects x 20)",
     "function run() { var first, m, i, f; first = null; i = 0;\n"
     "  while (i < 2000) { m = new Mover(i % 640 * 1.0, i % 480 * 1.0, 1.5, -0.75); m.next = first; first = m; i++; }\n"
     "  f = 0; while (f < 20) { m = first; while (m) { m.update(); m = m.next; } f++; }\n"
     "  return first.x; }\n",
     "function run() local first, i = nil, 0\n"
     "  while i < 2000 do local m = Mover.new(i % 640 * 1.0, i % 480 * 1.0, 1.5, -0.75); m.next = first; first = m; i = i + 1 end\n"
     "  local f = 0 while f < 20 do local m = first while m do m:update(); m = m.next end f = f + 1 end\n"
     "  return first.x end\n"},
    {"string concatenation",
     "function run() { var i, t; i = 0; while (i < 100000) { t = \"x\" + i + \"y\"; i++; } return t; }\n",
     "function run() local i, t = 0, nil while i < 100000 do t = \"x\" .. i .. \"y\"; i = i + 1 end return t end\n"},
};

// ---- The script side: a tiny kernel (Object, String) and one class per workload ----

void FreeBody(TValue* slot, std::int32_t n, std::int32_t) {
    // The first argument, when one is passed, is the string body handed over by the String
    // destructor. With no argument nothing is freed. The third parameter is ignored.
    TNativeCall call(slot, n);
    if (call.has(1)) FreeStringBody(NativeOf<TfString>(call.arg(1)));
}

// Builds the resource tree kernel/classes/lang holding Object and String, with Mover and one Bench
// class per workload directly under the root. It keeps every instance it makes alive in m_objects
// until destruction. Only one exists, through Script().
class TScriptSide {
public:
    TScriptSide() {
        // The compiler must be installed and the root set before any compile(), since every
        // CompileSource resolves names such as classes.lang.Object against m_root.
        InstallCompiler();
        TAlias::SetEnabled(true);
        m_root = std::make_unique<TResourceList>("kernel", "");
        SetRootResource(m_root.get());
        auto classes = std::make_unique<TResourceList>("classes", "");
        auto lang = std::make_unique<TResourceList>("lang", "");
        TResourceList* langFolder = lang.get();
        // lang must sit under classes, and classes under the root, before Object is compiled, so
        // that the path classes.lang.Object names it.
        classes->AddChild(std::move(lang));
        m_root->AddChild(std::move(classes));
        // Object comes first because String, Mover and every Bench class extend it.
        compile(*langFolder, "Object", "constructor Object() { }\n");
        // Strings free their bodies in a destructor, as the kernel's do: string-heavy code
        // pays for the destructor runs of reused strings.
        TRTTI& string = compile(*langFolder, "String",
                                "extends classes.lang.Object;\nnative _free_body;\n"
                                "destructor finalize() { if (_body) _free_body(_body); _body = null; }\n");
        // This binds the `_free_body` native, declared in String's source, to FreeBody. The class
        // has to exist before it can be bound.
        BindNative(string, "_free_body", FreeBody);
        SetKernelFreeBody(FreeBody);  // the kernel's destructor: done without a process
        // A moving game object, for the workloads with objects of their own.
        compile(*m_root, "Mover",
                "extends classes.lang.Object;\nx = 0; y = 0; vx = 0; vy = 0; next = null;\n"
                "constructor Mover(ax, ay, avx, avy) { x = ax; y = ay; vx = avx; vy = avy; }\n"
                "function update() { x = x + vx; y = y + vy;\n"
                "  if (x < 0.0 || x > 640.0) vx = -vx; if (y < 0.0 || y > 480.0) vy = -vy; }\n");
        // This is set only once String has been compiled and its native bound.
        SetStringClass(&string);
        ProcessGlobals().defaultStackSize = 8 * 1024;  // deeper recursion, as --stack-size allows
    }
    ~TScriptSide() {
        // The held instances are released before the string class and the root are cleared.
        for (TValue& v : m_objects) SetNull(v);
        SetStringClass(nullptr);
        SetRootResource(nullptr);
    }

    // An instance of a class compiled from the workload's script.
    TfObject* instance(const TWorkload& w) {
        // Names come from the count of instances made so far, so each workload gets its own class.
        // For example, the third workload compiled becomes "Bench2".
        TRTTI& cls = compile(*m_root, std::string("Bench") + std::to_string(m_objects.size()),
                             std::string("extends classes.lang.Object;\n") + w.script);
        // The value lives in m_objects. The returned pointer is to the object itself, not to the
        // vector slot.
        m_objects.emplace_back();
        SetObject(m_objects.back(), NewInstance(cls));
        return AsObject(m_objects.back());
    }

    // Runs run() on o to its end; its result.
    static std::string run(TfObject& o) {
        // A process is created per call with no arguments and runs in slices of kRunBudget until
        // it halts. Its creation and freeing are therefore inside each timed iteration. A missing
        // result gives "(no result)".
        TProcess* p = TProcess::Create(o, {}, "run");
        while (!p->halted()) p->Run(kRunBudget);
        std::string result = p->result() != nullptr ? ToText(*p->result()) : "(no result)";
        TProcess::Free(p);
        return result;
    }

private:
    // The class is added to its folder before compiling, so it already has its place in the tree.
    // Any compile error prints the class name and message and aborts the whole run, as LuaFor does
    // for Lua.
    TRTTI& compile(TResource& folder, const std::string& name, const std::string& source) {
        auto owned = std::make_unique<TRTTI>(name, "");
        TRTTI& cls = *owned;
        folder.AddChild(std::move(owned));
        if (auto error = CompileSource(cls, source, m_root.get())) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error->message.c_str());
            std::abort();
        }
        return cls;
    }

    // Owns the whole tree, including every compiled class.
    std::unique_ptr<TResourceList> m_root;
    // These values keep the benchmark instances alive across iterations.
    std::vector<TValue> m_objects;
};

// The side is built on the first call, which comes from the first script benchmark, before its
// timed loop.
TScriptSide& Script() {
    static TScriptSide side;
    return side;
}

void BM_Script(benchmark::State& state, const TWorkload* w) {
    // Compiling the class and making the instance happen outside the timed loop. Only run() is
    // measured.
    TfObject* o = Script().instance(*w);
    std::string result;
    for (auto _ : state) result = TScriptSide::run(*o);
    // The label is the last iteration's result.
    state.SetLabel(result);
}

}  // namespace

// The Lua twin of Mover, shared by every workload's chunk.
const char* const kLuaPrelude =
    "Mover = {} Mover.__index = Mover\n"
    "function Mover.new(x, y, vx, vy) return setmetatable({x = x, y = y, vx = vx, vy = vy, next = nil}, Mover) end\n"
    "function Mover:update() self.x = self.x + self.vx; self.y = self.y + self.vy\n"
    "  if self.x < 0.0 or self.x > 640.0 then self.vx = -self.vx end\n"
    "  if self.y < 0.0 or self.y > 480.0 then self.vy = -self.vy end end\n";

int main(int argc, char** argv) {
    // This registers script/NAME and lua/NAME for each workload, runs them and prints the ratio
    // table. Its status is returned after the memory line below.
    const int status = varno::bench::RunSideBySide(argc, argv, kWorkloads, BM_Script, kLuaPrelude);
    // Memory per live object of five fields: the pool block and its pool entry here, a
    // table of the same five fields in Lua.
    const double ours = 16.0 + 8.0 * 5 + 4.0;
    // Collection is stopped and the tables are kept in t, so the growth of
    // collectgarbage('count'), which is in kilobytes, covers them all. For example, a rise of 1000
    // KB gives 1000 × 1024 / 10000 − 16 = 86.4 bytes. next is false rather than nil so that the
    // field is actually stored.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "collectgarbage('stop') local t = {} local before = collectgarbage('count')\n"
                     "for i = 1, 10000 do t[i] = {x = 1.5, y = 2.5, vx = 0.5, vy = 0.5, next = false} end\n"
                     "per = (collectgarbage('count') - before) * 1024 / 10000 - 16");
    // If the chunk failed, per is nil and lua_tonumber yields 0.
    lua_getglobal(L, "per");
    const double lua = lua_tonumber(L, -1);
    lua_close(L);
    // Prints our per-object figure (16 + 40 + 4 = 60 bytes) and Lua's, both rounded to whole
    // bytes.
    std::printf("MEMORY object-of-5-fields %.0f %.0f\n", ours, lua);
    return status;
}
