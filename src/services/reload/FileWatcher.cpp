// The hand-fed file watcher.
#include "services/reload/FileWatcher.h"

#include <algorithm>

namespace varno {

// Replaces the whole set. Paths are normalized so that one spelled with "." or ".." segments
// matches the same file given to notify.
void TManualWatcher::watch(const std::vector<std::filesystem::path>& files) {
    m_watched.clear();
    for (const std::filesystem::path& file : files) m_watched.insert(file.lexically_normal());
}

std::vector<std::filesystem::path> TManualWatcher::changes() {
    std::vector<std::filesystem::path> changed;
    for (const std::filesystem::path& file : m_pending) {
        // A file counts only if it is watched when changes() is asked, not when it was notified.
        // Repeated notices collapse to the first one.
        if (m_watched.count(file) != 0 && std::find(changed.begin(), changed.end(), file) == changed.end()) {
            changed.push_back(file);
        }
    }
    // Notices of unwatched files are dropped as well, so watching a file later does not bring back
    // an earlier write.
    m_pending.clear();
    return changed;
}

void TManualWatcher::notify(const std::filesystem::path& file) { m_pending.push_back(file.lexically_normal()); }

}  // namespace varno
