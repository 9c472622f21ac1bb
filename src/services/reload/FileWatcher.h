// IFileWatcher: tells which of a set of files were written since it was last asked.
#pragma once

#include <filesystem>
#include <set>
#include <vector>

namespace varno {

class IFileWatcher {
public:
    virtual ~IFileWatcher() = default;
    // Watches exactly these files (host paths) from now on.
    virtual void watch(const std::vector<std::filesystem::path>& files) = 0;
    // The watched files written or replaced since the last call, each once, in the order
    // first noticed. Never blocks.
    virtual std::vector<std::filesystem::path> changes() = 0;
};

// A watcher told by hand: tests feed it changes, and a run whose system offers no file
// notifications uses it (then nothing is ever reported).
class TManualWatcher final : public IFileWatcher {
public:
    void watch(const std::vector<std::filesystem::path>& files) override;
    std::vector<std::filesystem::path> changes() override;

    // The file was written: reported at the next changes() if it is watched by then.
    void notify(const std::filesystem::path& file);
    const std::set<std::filesystem::path>& watched() const { return m_watched; }

private:
    std::set<std::filesystem::path> m_watched;
    std::vector<std::filesystem::path> m_pending;
};

}  // namespace varno
