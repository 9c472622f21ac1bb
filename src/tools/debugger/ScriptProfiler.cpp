// The script profiler: exact instruction counts per method, sampled times, a call tree, the text report.
#include "tools/debugger/ScriptProfiler.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "runtime/Clock.h"
#include "runtime/Frame.h"
#include "runtime/Function.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "runtime/Trap.h"
#include "tools/debugger/SourceMap.h"

namespace varno {
namespace {

// Evaluated source makes a class per text ("eval0", "eval1" ...); they count as one.
std::string ClassLabel(const TRTTI& cls) {
    // Evaluated classes are recognised by an empty source path, a name that begins with "eval"
    // (rfind at position 0 is a prefix test) and no parent. All of them get one label, so
    // entryNamed merges their figures into shared entries instead of making one entry per
    // evaluated text.
    if (cls.Src().empty() && cls.Name().rfind("eval", 0) == 0 && cls.Parent() == nullptr) return "(evaluated source)";
    return FullName(cls);
}

// Formats value with the given number of decimals, e.g. Fixed(3.14159, 2) gives "3.14"; the
// 64-byte buffer cuts off anything longer.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Right-aligns text in a column by adding blanks on the left, e.g. Padded("42", 5) gives "   42".
// Longer text is returned whole, which shifts the rest of its row.
std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Gives the percentage with one decimal, e.g. 512 of 2048 gives "25.0"; a zero or negative whole
// yields "0.0" instead of a division.
std::string Share(double part, double whole) { return whole > 0 ? Fixed(part * 100.0 / whole, 1) : "0.0"; }

}  // namespace

void TScriptProfiler::start() {
    // Every table, the code cache and the stride countdown are reset, so a new run counts from
    // zero; the tree keeps only its root. Without a clock every time stays 0.
    m_entries.clear();
    m_byName.clear();
    m_byCode.clear();
    m_lastCode = nullptr;
    m_instructions = 0;
    m_untilTime = kTimeStride;
    m_tree.assign(1, TTreeNode{"(all processes)", 0, 0, {}});
    m_startMs = m_lastMs = m_stopMs = m_clock != nullptr ? m_clock->nowMs() : 0;
    m_running = true;
    // This request makes the interpreter call sample before its next instruction.
    RequestTrap(TTrapRequest::ProfileSample);
}

void TScriptProfiler::stop() {
    // A repeated stop returns here and keeps the first stop time.
    if (!m_running) return;
    m_running = false;
    m_stopMs = m_clock != nullptr ? m_clock->nowMs() : 0;
    ClearTrap(TTrapRequest::ProfileSample);
}

double TScriptProfiler::measuredMs() const {
    // While running, this measures up to now; after stop, up to the stop time.
    return (m_running && m_clock != nullptr ? m_clock->nowMs() : m_stopMs) - m_startMs;
}

void TScriptProfiler::sample(TProcess& process) {
    if (!m_running) return;
    ++m_instructions;
    const TFunction* function = process.currentFunction();
    // The cache key is the running function, or the process's class while class code runs. Through
    // m_lastCode, consecutive instructions in the same code skip the map lookup, and the map
    // spares the name building in entryOf.
    const void* code = function != nullptr ? static_cast<const void*>(function) : static_cast<const void*>(process.cls());
    if (code != m_lastCode) {
        const auto found = m_byCode.find(code);
        m_lastEntry = found != m_byCode.end() ? found->second : (m_byCode[code] = entryOf(process));
        m_lastCode = code;
    }
    ++m_entries[m_lastEntry].instructions;
    // With kTimeStride 256, the 256th, 512th and later sampled instructions since start each
    // trigger a time sample.
    if (--m_untilTime <= 0) {
        m_untilTime = kTimeStride;
        timeSample(process);
    }
    // The next instruction is sampled too.
    RequestTrap(TTrapRequest::ProfileSample);
}

std::size_t TScriptProfiler::entryOf(TProcess& process) {
    const TFunction* function = process.currentFunction();
    // A function with an owner gets "class, method". Anything else counts as class code of the
    // process's class with an empty method, or as "?" when the process has no class.
    if (function != nullptr && function->Owner() != nullptr) {
        return entryNamed(ClassLabel(*function->Owner()), function->NameText());
    }
    return entryNamed(process.cls() != nullptr ? ClassLabel(*process.cls()) : std::string("?"), {});
}

std::size_t TScriptProfiler::entryNamed(const std::string& cls, const std::string& method) {
    // Class code gets the key "Cls.". Indexes into m_entries stay valid because entries are only
    // appended, and they are cleared only by start.
    const std::string key = cls + "." + method;
    const auto found = m_byName.find(key);
    if (found != m_byName.end()) return found->second;
    m_entries.push_back(TEntry{cls, method, 0, 0, 0});
    return m_byName[key] = m_entries.size() - 1;
}

std::size_t TScriptProfiler::child(std::size_t parent, const std::string& name) {
    // Siblings are searched linearly by name, so each name occurs once among a node's children; an
    // unknown name is appended as a new leaf.
    for (std::size_t index : m_tree[parent].children) {
        if (m_tree[index].name == name) return index;
    }
    m_tree.push_back(TTreeNode{name, 0, 0, {}});
    m_tree[parent].children.push_back(m_tree.size() - 1);
    return m_tree.size() - 1;
}

void TScriptProfiler::timeSample(TProcess& process) {
    const double now = m_clock != nullptr ? m_clock->nowMs() : 0;
    const double elapsed = now - m_lastMs;
    m_lastMs = now;
    m_byCode.clear();
    // With m_lastCode null, the next sample looks its code up again in the freshly cleared cache.
    m_lastCode = nullptr;
    // The elapsed time is charged as self time to m_lastEntry, the code whose instruction
    // triggered this sample.
    m_entries[m_lastEntry].selfMs += elapsed;

    // The call path, bottom frame first.
    std::vector<std::size_t> path;
    // The walk starts at the current frame and follows callers, so the innermost code is collected
    // first. A frame without an owned function counts as class code of the process's class.
    for (const TFrame* frame = process.currentFrame(); frame != nullptr; frame = frame->caller()) {
        const TFunction* function = frame->function != kNullRef ? FromRef<TFunction>(frame->function) : nullptr;
        if (function != nullptr && function->Owner() != nullptr) {
            path.push_back(entryNamed(ClassLabel(*function->Owner()), function->NameText()));
        } else {
            path.push_back(entryNamed(process.cls() != nullptr ? ClassLabel(*process.cls()) : std::string("?"), {}));
        }
    }
    // After reversing, path runs from the outermost caller to the current code, which is
    // root-to-leaf order for the tree.
    std::reverse(path.begin(), path.end());
    std::size_t node = 0;
    m_tree[0].ms += elapsed;
    ++m_tree[0].samples;
    std::vector<std::size_t> seen;
    for (std::size_t entry : path) {
        const TEntry& e = m_entries[entry];
        node = child(node, e.method.empty() ? e.cls : e.cls + "." + e.method);
        m_tree[node].ms += elapsed;
        ++m_tree[node].samples;
        // A method that occurs several times on the path (recursion) gets its total time only
        // once. For example, path A, B, A with 2 ms adds 2 to A.totalMs, while tree nodes A, A>B
        // and A>B>A each gain 2.
        if (std::find(seen.begin(), seen.end(), entry) == seen.end()) {
            seen.push_back(entry);
            m_entries[entry].totalMs += elapsed;
        }
    }
}

std::vector<TScriptProfiler::TMethodRow> TScriptProfiler::methods() const {
    std::vector<TMethodRow> rows;
    for (const TEntry& e : m_entries) rows.push_back({e.cls, e.method, e.instructions, e.selfMs, e.totalMs});
    std::sort(rows.begin(), rows.end(), [](const TMethodRow& a, const TMethodRow& b) {
        if (a.instructions != b.instructions) return a.instructions > b.instructions;
        return a.cls + "." + a.method < b.cls + "." + b.method;
    });
    return rows;
}

std::vector<TScriptProfiler::TClassRow> TScriptProfiler::classes() const {
    // The std::map keeps classes in name order. The stable sort by instruction count, descending,
    // then leaves that order among equal counts. totalMs is not summed per class.
    std::map<std::string, TClassRow> byClass;
    for (const TEntry& e : m_entries) {
        TClassRow& row = byClass[e.cls];
        row.cls = e.cls;
        row.instructions += e.instructions;
        row.selfMs += e.selfMs;
    }
    std::vector<TClassRow> rows;
    for (auto& [name, row] : byClass) rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TClassRow& a, const TClassRow& b) { return a.instructions > b.instructions; });
    return rows;
}

std::string TScriptProfiler::report() const {
    // Every percentage in both tables is a share of all sampled instructions.
    const double total = static_cast<double>(m_instructions);
    const double ms = measuredMs();
    std::string out = "script profile: " + std::to_string(m_instructions) + " instructions in " + Fixed(ms, 1) +
                      " ms (times sampled every " + std::to_string(kTimeStride) + " instructions)\n\n";
    out += "by class\n" + Padded("instructions", 14) + Padded("%", 7) + Padded("self ms", 11) + "  class\n";
    for (const TClassRow& row : classes()) {
        out += Padded(std::to_string(row.instructions), 14) + Padded(Share(static_cast<double>(row.instructions), total), 7) +
               Padded(Fixed(row.selfMs, 2), 11) + "  " + row.cls + "\n";
    }
    out += "\nby method\n" + Padded("instructions", 14) + Padded("%", 7) + Padded("self ms", 11) +
           Padded("total ms", 11) + "  method\n";
    for (const TMethodRow& row : methods()) {
        out += Padded(std::to_string(row.instructions), 14) + Padded(Share(static_cast<double>(row.instructions), total), 7) +
               Padded(Fixed(row.selfMs, 2), 11) + Padded(Fixed(row.totalMs, 2), 11) + "  " +
               (row.method.empty() ? row.cls + " (class code)" : row.cls + "." + row.method) + "\n";
    }
    out += "\ncall tree (sampled time)\n" + Padded("ms", 11) + Padded("%", 7) + "  path\n";
    // The tree is empty until the first start, so no row is written then.
    if (!m_tree.empty()) {
        const double all = m_tree[0].ms;
        // Depth first, children by time.
        std::vector<std::pair<std::size_t, int>> stack{{0, 0}};
        while (!stack.empty()) {
            const auto [index, depth] = stack.back();
            stack.pop_back();
            const TTreeNode& node = m_tree[index];
            out += Padded(Fixed(node.ms, 2), 11) + Padded(Share(node.ms, all), 7) + "  " +
                   std::string(static_cast<std::size_t>(depth) * 2, ' ') + node.name + "\n";
            std::vector<std::size_t> children = node.children;
            // Children are sorted by ascending time and pushed onto the stack, so the one with the
            // most time is popped first. The result is depth-first order with the heaviest child
            // first.
            std::sort(children.begin(), children.end(),
                      [this](std::size_t a, std::size_t b) { return m_tree[a].ms < m_tree[b].ms; });
            for (std::size_t c : children) stack.emplace_back(c, depth + 1);
        }
    }
    return out;
}

}  // namespace varno
