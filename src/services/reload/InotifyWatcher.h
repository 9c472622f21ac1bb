// TInotifyWatcher: the Linux file watcher, through inotify on the folders of the watched files.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "services/reload/FileWatcher.h"

namespace varno {

// Watches the folders that hold the files, so that a file an editor replaces (writes a new
// file and renames it over the old one) is noticed as well as one written in place. A file
// counts as changed when a writer closes it or a file is renamed to its name. When the
// kernel's event queue overflowed, every watched file counts as changed.
class TInotifyWatcher final : public IFileWatcher {
public:
    // Raises EVarno when the system refuses an inotify instance.
    TInotifyWatcher();
    ~TInotifyWatcher() override;
    TInotifyWatcher(const TInotifyWatcher&) = delete;
    TInotifyWatcher& operator=(const TInotifyWatcher&) = delete;

    void watch(const std::vector<std::filesystem::path>& files) override;
    std::vector<std::filesystem::path> changes() override;

private:
    int m_fd = -1;
    std::map<int, std::filesystem::path> m_folders;  // watch descriptor -> folder
    std::set<std::filesystem::path> m_files;
};

// The watcher of a game run: inotify, or, when the system offers none, a watcher that never
// reports anything (why is written to standard error).
std::unique_ptr<IFileWatcher> MakeSystemWatcher();

}  // namespace varno
