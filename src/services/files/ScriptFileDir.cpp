// The sandbox of script files: cleaned names, one component each, opened relative to the directory without following links.
#include "services/files/ScriptFileDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/AtomicFile.h"
#include "base/Path.h"
#include "base/Text.h"
#include "resources/SystemPath.h"

namespace varno {

std::optional<std::string> CleanScriptFileName(std::string_view name) {
    std::string cleaned;
    cleaned.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(c)) {
            // A double-byte character is kept whole; a lead byte without its trail byte, or
            // with a control byte after it, is a broken name.
            if (i + 1 >= name.size() || static_cast<unsigned char>(name[i + 1]) < 0x40) return std::nullopt;
            cleaned += name.substr(i, 2);
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        if (c == '\\' || c == ':' || c == '/') continue;
        cleaned += static_cast<char>(c);
    }
    if (cleaned.empty() || cleaned == "." || cleaned == "..") return std::nullopt;
    if (cleaned.starts_with(TAtomicFile::kTempPrefix)) return std::nullopt;
    std::string host = SjisToUtf8(cleaned);
    if (host.size() > kMaxScriptFileName || host.find('/') != std::string::npos) return std::nullopt;
    return host;
}

TScriptFileDir::TScriptFileDir(const std::string& hostDir, TCreate create) : m_dir(hostDir) {
    if (hostDir.empty()) return;
    if (create == TCreate::Yes) mkdir(hostDir.c_str(), 0755);  // an existing one is fine
    m_fd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

TScriptFileDir::~TScriptFileDir() {
    if (m_fd >= 0) close(m_fd);
}

std::optional<std::string> TScriptFileDir::entry(std::string_view scriptName) const {
    if (m_fd < 0) return std::nullopt;
    std::optional<std::string> name = CleanScriptFileName(scriptName);
    if (!name) return std::nullopt;
    struct stat st {};
    if (fstatat(m_fd, name->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
    // Not there as written: the entry that matches without regard to letter case, if any.
    const std::filesystem::path found = HostPath(Utf8ToSjis(*name), m_dir);
    std::string foundName = found.filename().string();
    if (found.parent_path() == std::filesystem::path(m_dir) && !foundName.empty() &&
        foundName.find('/') == std::string::npos && !foundName.starts_with(TAtomicFile::kTempPrefix) &&
        foundName != "." && foundName != "..") {
        return foundName;
    }
    return name;
}

int TScriptFileDir::kindOf(const std::string& name) const {
    struct stat st {};
    if (fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    return S_ISREG(st.st_mode) ? 1 : 2;
}

bool TScriptFileDir::exists(std::string_view scriptName) const {
    const std::optional<std::string> name = entry(scriptName);
    return name && kindOf(*name) == 1;
}

bool TScriptFileDir::move(std::string_view from, std::string_view to) const {
    const std::optional<std::string> source = entry(from);
    const std::optional<std::string> target = entry(to);
    if (!source || !target || kindOf(*source) != 1) return false;
    if (*source == *target) return true;
    // Renaming never replaces a file of the target's name, as the desktop's move does not.
    return renameat2(m_fd, source->c_str(), m_fd, target->c_str(), RENAME_NOREPLACE) == 0;
}

bool TScriptFileDir::remove(std::string_view scriptName) const {
    const std::optional<std::string> name = entry(scriptName);
    if (!name || kindOf(*name) != 1) return false;
    return unlinkat(m_fd, name->c_str(), 0) == 0;
}

int TScriptFileDir::openRead(std::string_view scriptName) const {
    const std::optional<std::string> name = entry(scriptName);
    if (!name) return -1;
    // O_NOFOLLOW refuses a link even if one replaced the file since the checks; O_NONBLOCK
    // keeps a FIFO from hanging the open, and the type check below then refuses it.
    const int fd = openat(m_fd, name->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, 0);
    return fd;
}

std::optional<std::string> TScriptFileDir::writableEntry(std::string_view scriptName) const {
    std::optional<std::string> name = entry(scriptName);
    if (!name || kindOf(*name) == 2) return std::nullopt;
    return name;
}

std::string ScriptFileDirPath() {
    if (ResourceBaseDir().empty()) return {};
    return HostPath(ResolvePath("files", ResourceBaseDir())).string();
}

}  // namespace varno
