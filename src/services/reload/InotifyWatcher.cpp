// The inotify file watcher: folder watches, non-blocking reads of the event queue.
#include "services/reload/InotifyWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Error.h"

namespace varno {

namespace {

// A file is marked when a writer closes it or when something is renamed onto its name. Opens and
// plain reads mark nothing.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO;

}  // namespace

TInotifyWatcher::TInotifyWatcher() {
    // Non-blocking, so changes() can drain the queue until read fails instead of waiting.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) throw EVarno(std::string("inotify is not available: ") + std::strerror(errno));
}

TInotifyWatcher::~TInotifyWatcher() {
    if (m_fd >= 0) close(m_fd);
}

void TInotifyWatcher::watch(const std::vector<std::filesystem::path>& files) {
    m_files.clear();
    std::set<std::filesystem::path> folders;
    for (const std::filesystem::path& file : files) {
        const std::filesystem::path normal = file.lexically_normal();
        m_files.insert(normal);
        // The folder is the parent of the normalized path, so joining it to an event's name in
        // changes() gives back the exact path kept in m_files. For example, "/p/a/../b/C.src" is
        // kept as "/p/b/C.src" and "/p/b" is watched.
        folders.insert(normal.parent_path());
    }
    // Folders no longer needed lose their watch; new ones get one (a folder that cannot be
    // watched, as one that is gone, is left out: its files are simply not noticed).
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        // Folders still wanted are struck from folders, so what is left there after this loop is
        // only the new ones.
        if (folders.count(it->second) == 0) {
            inotify_rm_watch(m_fd, it->first);
            it = m_folders.erase(it);
        } else {
            folders.erase(it->second);
            ++it;
        }
    }
    for (const std::filesystem::path& folder : folders) {
        // IN_ONLYDIR makes the call fail for a path that is not a folder.
        const int wd = inotify_add_watch(m_fd, folder.c_str(), kEvents | IN_ONLYDIR);
        if (wd >= 0) m_folders[wd] = folder;
    }
}

std::vector<std::filesystem::path> TInotifyWatcher::changes() {
    std::vector<std::filesystem::path> changed;
    auto note = [&](const std::filesystem::path& file) {
        if (m_files.count(file) != 0 && std::find(changed.begin(), changed.end(), file) == changed.end()) {
            changed.push_back(file);
        }
    };
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0) break;  // EAGAIN: the queue is empty
        // Each event is its fixed header plus len bytes of name. The loop stops before a header
        // that would run past what was read.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // The kernel dropped events, so it is unknown which files changed, and every watched
            // one is reported.
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                for (const std::filesystem::path& file : m_files) note(file);
                continue;
            }
            if ((event->mask & IN_IGNORED) != 0) {
                // This also arrives after inotify_rm_watch, when the entry is already gone;
                // erasing a missing key does nothing.
                m_folders.erase(event->wd);  // the folder went away
                continue;
            }
            const auto folder = m_folders.find(event->wd);
            // Events of descriptors no longer mapped, or with no name (about the folder itself),
            // are skipped.
            if (folder == m_folders.end() || event->len == 0) continue;
            note(folder->second / std::string(event->name));
        }
    }
    return changed;
}

std::unique_ptr<IFileWatcher> MakeSystemWatcher() {
    try {
        return std::make_unique<TInotifyWatcher>();
    } catch (const EVarno& e) {
        std::fprintf(stderr, "varno: class sources are not watched (%s)\n", e.what());
        // Nothing calls notify on this watcher, so the run reloads nothing.
        return std::make_unique<TManualWatcher>();
    }
}

}  // namespace varno
