// The pattern cache: cut images by file name and modification time.
#include "graphics/pattern/PatCache.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include "base/Path.h"
#include "graphics/image/ImageFile.h"
#include "graphics/pattern/PatternCut.h"
#include "runtime/CaseFold.h"

namespace varno {
namespace {

std::time_t ToTimeT(std::filesystem::file_time_type time) {
    // cut() stores min when the modification time could not be read; such an image gets file time
    // 0.
    if (time == std::filesystem::file_time_type::min()) return 0;
    return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(time));
}

}  // namespace

TPatRects& TPatCache::cut(const std::string& file) {
    dropRetired();
    const std::string key = FoldCase(file);
    const std::filesystem::path hostPath = HostPath(file);
    std::error_code error;
    std::filesystem::file_time_type time = std::filesystem::last_write_time(hostPath, error);
    // The error is ignored here, since ReadImageFile below raises its own EImageError for a
    // missing or unreadable file.
    if (error) time = std::filesystem::file_time_type::min();  // reading it reports the file

    const auto found = m_entries.find(key);
    // A cached image is reused only when the time was read and equals the stored one; a failed
    // time read always cuts again.
    if (found != m_entries.end() && !error && found->second.time == time) return *found->second.image;

    // Read and cut before the old entry goes, so that a file that cannot be read leaves
    // the cache as it was.
    const TImage image = ReadImageFile(hostPath.string());
    // ReadImageFile may throw here, before any entry is touched.
    auto cutImage = std::make_unique<TPatRects>(makeSurface(image), CutPatterns(image), ToTimeT(time));
    if (found != m_entries.end()) {
        const std::vector<TPatRects*>& shown = Patterns().images();
        // An image the pattern list still points at moves to m_retired; otherwise erase destroys
        // it at once.
        if (std::find(shown.begin(), shown.end(), found->second.image.get()) != shown.end()) {
            m_retired.push_back(std::move(found->second.image));
        }
        m_entries.erase(found);
    }
    TEntry& entry = m_entries[key];
    entry.time = time;
    entry.image = std::move(cutImage);
    return *entry.image;
}

TPatRects* TPatCache::find(std::string_view file) {
    const auto found = m_entries.find(FoldCase(file));
    return found == m_entries.end() ? nullptr : found->second.image.get();
}

void TPatCache::clear() {
    // The list is truncated before the images it refers to are destroyed.
    Patterns().truncate(0);
    m_retired.clear();
    m_entries.clear();
}

std::unique_ptr<IImageSurface> TPatCache::makeSurface(const TImage& image) const {
    return m_surfaces ? m_surfaces(image) : MakeImageSurface(image);
}

// Runs at the start of each cut, so a retired image lives until the first cut after the list let
// go of it.
void TPatCache::dropRetired() {
    const std::vector<TPatRects*>& shown = Patterns().images();
    std::erase_if(m_retired, [&](const std::unique_ptr<TPatRects>& image) {
        return std::find(shown.begin(), shown.end(), image.get()) == shown.end();
    });
}

TPatCache& PatCache() { return Kernel().part<TPatCache>(); }

}  // namespace varno
