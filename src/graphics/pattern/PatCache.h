// TPatCache: every image cut in this run, by file name, cut again only when its file changes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/image/Image.h"
#include "graphics/pattern/PatRects.h"
#include "runtime/Kernel.h"

namespace varno {

// Makes the drawing surface of a cut image from its pixels.
using TSurfaceFactory = std::function<std::unique_ptr<IImageSurface>(const TImage&)>;

// One per kernel context: PatCache(). Owns the cut images; the pattern list refers to them.
class TPatCache : public TKernelPart {
public:
    // Cut(file): the cut image of file (a system path), from the cache when the file's
    // modification time is still the one it was cut at; otherwise the file is read
    // (ReadImageFile: PNG by its extension, else BMP), given a surface and cut
    // (CutPatterns), and replaces the cached entry. File names are compared without regard
    // to letter case. Raises EImageError naming the file when it cannot be read as a
    // picture; the cache then keeps what it had.
    TPatRects& cut(const std::string& file);

    // The cached image of file without looking at the file; null when there is none.
    TPatRects* find(std::string_view file);
    // The number of files cached.
    std::size_t size() const { return m_entries.size(); }

    // Forgets every cut image and empties the pattern list, which refers to them.
    void clear();

    // Makes the surfaces of the images cut from now on (tests give a fake one); an empty
    // function stands for the drawing platform's MakeImageSurface, the default.
    void setSurfaceFactory(TSurfaceFactory factory) { m_surfaces = std::move(factory); }

private:
    struct TEntry {
        std::filesystem::file_time_type time;
        std::unique_ptr<TPatRects> image;
    };

    std::unique_ptr<IImageSurface> makeSurface(const TImage& image) const;
    // Destroys the replaced images that the pattern list no longer shows.
    void dropRetired();

    std::map<std::string, TEntry> m_entries;  // by the file name with its letter case folded
    // Images replaced by a new cut while the pattern list still showed them: they stay
    // until the list lets go of them (a page load truncates it), so that no entry of the
    // list ever points at a destroyed image.
    std::vector<std::unique_ptr<TPatRects>> m_retired;
    TSurfaceFactory m_surfaces;
};

TPatCache& PatCache();

}  // namespace varno
