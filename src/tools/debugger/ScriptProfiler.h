// TScriptProfiler: instructions and time per class and per method of the running scripts, sampled through the trap.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace varno {

class IClock;
class TProcess;

// While it runs, the interpreter hands it every instruction before it executes (a
// profiler sample through the trap), so instruction counts are exact; nothing is added to
// the interpreter when it does not run. Every kTimeStride instructions it reads the clock
// and charges the time since the last reading to the method running then and to the call
// path that leads to it, so times are sampled, in the manner of a statistical profiler.
class TScriptProfiler {
public:
    static constexpr std::int64_t kTimeStride = 256;

    explicit TScriptProfiler(IClock* clock) : m_clock(clock) {}

    // Clears what was measured and asks the trap for samples.
    void start();
    // Withdraws the request; the figures stay until the next start.
    void stop();
    bool running() const { return m_running; }

    // One instruction of process, about to execute at its PC.
    void sample(TProcess& process);

    struct TMethodRow {
        std::string cls;      // the class's dotted name
        std::string method;   // the method's name; empty for the class's own code
        std::int64_t instructions = 0;
        double selfMs = 0;    // time sampled while the method itself ran
        double totalMs = 0;   // time sampled while it was anywhere on the call path
    };
    struct TClassRow {
        std::string cls;
        std::int64_t instructions = 0;
        double selfMs = 0;
    };
    // A node of the call tree: the method at the end of one call path.
    struct TTreeNode {
        std::string name;
        double ms = 0;               // time of this path and every path below it
        std::int64_t samples = 0;    // time samples of this path and below
        std::vector<std::size_t> children;  // indexes into tree()
    };

    // The figures, largest instruction count first (ties by name).
    std::vector<TMethodRow> methods() const;
    std::vector<TClassRow> classes() const;
    // Node 0 is the root (all processes); its children are the bottom frames.
    const std::vector<TTreeNode>& tree() const { return m_tree; }
    std::int64_t instructions() const { return m_instructions; }
    double measuredMs() const;

    // The whole report as text: totals, the class table, the method table, the call tree.
    std::string report() const;

private:
    struct TEntry {
        std::string cls;
        std::string method;
        std::int64_t instructions = 0;
        double selfMs = 0;
        double totalMs = 0;
    };
    std::size_t entryOf(TProcess& process);
    std::size_t entryNamed(const std::string& cls, const std::string& method);
    void timeSample(TProcess& process);
    std::size_t child(std::size_t parent, const std::string& name);

    IClock* m_clock;
    bool m_running = false;
    double m_startMs = 0;
    double m_stopMs = 0;
    double m_lastMs = 0;
    std::int64_t m_instructions = 0;
    std::int64_t m_untilTime = kTimeStride;
    std::vector<TEntry> m_entries;
    std::unordered_map<std::string, std::size_t> m_byName;
    // The entry of each code seen since the last time sample; cleared at each, so that a
    // function freed meanwhile (an evaluated class) cannot lend its address to another.
    std::unordered_map<const void*, std::size_t> m_byCode;
    const void* m_lastCode = nullptr;
    std::size_t m_lastEntry = 0;
    std::vector<TTreeNode> m_tree;
};

}  // namespace varno
