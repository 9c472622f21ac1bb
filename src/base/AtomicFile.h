// TAtomicFile: a file written beside its final name and renamed over it, so a crash leaves the old or the new file whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varno {

// Writes go to a fresh temporary file in the target's directory (".~" + name + a unique
// tail, made with O_EXCL so that nothing that already exists is ever opened). commit()
// flushes it to the disk, renames it over the target (a symbolic link of that name is
// replaced, never followed) and flushes the directory entry. Until then the target keeps
// its old contents; an object destroyed without commit() removes its temporary file.
// Both directory and name are taken as they are: a directory descriptor the caller keeps
// open for the object's life, and one path component (no "/").
class TAtomicFile {
public:
    // Creates the temporary file in the directory open as dirFd for the target name.
    // open() is false when it cannot be made.
    TAtomicFile(int dirFd, std::string name);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    bool open() const { return m_fd >= 0; }
    // The temporary file's descriptor, for writers that need one (-1 when not open).
    int fd() const { return m_fd; }
    // Appends bytes; false (and the file is spoilt: commit will fail) on a write error.
    bool write(const void* data, std::size_t size);
    // Flushes and renames the temporary file over the target. False when anything failed;
    // the temporary file is then removed and the target left as it was.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void abandon();

    // The prefix every temporary name begins with; names a script passes never do.
    static constexpr std::string_view kTempPrefix = ".~";

private:
    int m_dirFd;
    int m_fd = -1;
    bool m_failed = false;
    std::string m_name;
    std::string m_tempName;
};

}  // namespace varno
