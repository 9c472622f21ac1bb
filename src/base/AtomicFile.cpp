// Temporary file, fsync, rename, fsync of the directory: the steps of a save that a crash cannot tear.
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace varno {
namespace {

std::atomic<unsigned> s_serial{0};

// A temporary name no other writer uses at the same moment: the process id, a counter and
// the clock, so that two processes saving the same file never share one.
std::string TempNameFor(const std::string& name, unsigned attempt) {
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%d.%u.%u", static_cast<int>(getpid()), s_serial.fetch_add(1), attempt);
    // Keep the whole name within the file system's limit of 255 bytes.
    const std::string base = name.size() > 200 ? name.substr(0, 200) : name;
    return std::string(TAtomicFile::kTempPrefix) + base + tail;
}

}  // namespace

TAtomicFile::TAtomicFile(int dirFd, std::string name) : m_dirFd(dirFd), m_name(std::move(name)) {
    if (m_dirFd < 0 || m_name.empty() || m_name.find('/') != std::string::npos) return;
    // Keep the permissions of the file being replaced, so a save does not change them.
    mode_t mode = 0644;
    struct stat old {};
    if (fstatat(m_dirFd, m_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 0777;
    }
    for (unsigned attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_tempName = TempNameFor(m_name, attempt);
        m_fd = openat(m_dirFd, m_tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) m_tempName.clear();
}

TAtomicFile::~TAtomicFile() { abandon(); }

bool TAtomicFile::write(const void* data, std::size_t size) {
    if (m_fd < 0 || m_failed) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_failed = true;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TAtomicFile::commit() {
    if (m_fd < 0) return false;
    bool ok = !m_failed && fsync(m_fd) == 0;
    ok = (close(m_fd) == 0) && ok;
    m_fd = -1;
    if (ok) ok = renameat(m_dirFd, m_tempName.c_str(), m_dirFd, m_name.c_str()) == 0;
    if (!ok) {
        unlinkat(m_dirFd, m_tempName.c_str(), 0);
        m_tempName.clear();
        return false;
    }
    m_tempName.clear();
    // The rename is durable once the directory itself has reached the disk.
    fsync(m_dirFd);
    return true;
}

void TAtomicFile::abandon() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.empty()) {
        unlinkat(m_dirFd, m_tempName.c_str(), 0);
        m_tempName.clear();
    }
}

}  // namespace varno
