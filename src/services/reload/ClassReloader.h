// TClassReloader: hot reload. Between frames it notices changed class sources of the open
// page and project, compiles them again and swaps them into the running classes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/reload/FileWatcher.h"

namespace varno {

class TRTTI;

// What became of one class after its source changed.
struct TReloadOutcome {
    std::string className;  // full dotted name
    bool reloaded = false;  // the new code runs
    std::string message;    // the log line, or the error shown
};

class TClassReloader {
public:
    // Spare member slots in each object block of a watched class, so that members added
    // while the game runs fit into the objects that live.
    static constexpr int kSpareMembers = 8;

    // Watches through watcher, and from now on gives new objects of watched classes their
    // spare slots. One reloader per kernel context at a time.
    explicit TClassReloader(std::unique_ptr<IFileWatcher> watcher);
    ~TClassReloader();
    TClassReloader(const TClassReloader&) = delete;
    TClassReloader& operator=(const TClassReloader&) = delete;

    // Call between frames, never inside a process run: refreshes the list of watched sources
    // (every compiled or failed class of the tree whose source lies in the project's or the
    // current page's folder) and reloads each one that changed. A source that does not
    // compile, or that cannot replace the running class, is shown as an error with its file,
    // line and column and changes nothing. Nothing a source holds makes this throw.
    std::vector<TReloadOutcome> poll();

    // Reloads every watched class whose source is file (a host path), as poll does.
    std::vector<TReloadOutcome> reloadFile(const std::filesystem::path& file);

    IFileWatcher& watcher() { return *m_watcher; }

private:
    void refreshWatchList();
    TReloadOutcome reloadClass(TRTTI& cls, const std::filesystem::path& file);

    std::unique_ptr<IFileWatcher> m_watcher;
    std::int64_t m_polls = 0;
    std::string m_pageFile;  // the page the watch list was made for
};

// Whether hot reload watches cls's source: it has one, inside the folder of the open
// project or of the current page.
bool IsReloadable(const TRTTI& cls);

}  // namespace varno
