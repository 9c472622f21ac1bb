// The pattern list: numbering across images, Locate, Truncate, sizes.
#include "graphics/pattern/PatternList.h"

#include "base/MessageBox.h"
#include "graphics/pattern/PatCache.h"
#include "graphics/pattern/PatRects.h"

namespace varno {

IImageSurface& TPatternRef::useKey() const { return image->useKey(elem->key); }

std::optional<TPatternRef> TPatternList::locate(std::int32_t n) {
    if (n < 0) return std::nullopt;
    std::int32_t first = 0;
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        TPatRects& image = *m_images[i];
        if (n < first + image.count()) {
            // The list was made for at most 201 images in use; more are shown, not refused.
            if (i > 200) ShowMessage(std::to_string(i) + "??");
            return TPatternRef{&image, &image.patterns()[static_cast<std::size_t>(n - first)]};
        }
        first += image.count();
    }
    return std::nullopt;
}

TSize TPatternList::size(std::int32_t n) {
    const std::optional<TPatternRef> found = locate(n);
    if (!found) return {};
    return {found->elem->right - found->elem->left, found->elem->bottom - found->elem->top};
}

std::int32_t TPatternList::total() const {
    std::int32_t sum = 0;
    for (const TPatRects* image : m_images) sum += image->count();
    return sum;
}

void TPatternList::truncate(std::int32_t n) {
    if (n < 0) return;
    std::int32_t first = 0;
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        // An image without patterns that starts at n goes as well: numbers alone cannot
        // tell it from the images before n, and if it stayed, every reload that truncates
        // at n and adds it again would leave one more copy behind.
        if (first >= n || n < first + m_images[i]->count()) {
            m_images.resize(i);
            return;
        }
        first += m_images[i]->count();
    }
}

void TPatternList::addImage(const std::string& file) { append(PatCache().cut(file)); }

TPatternList& Patterns() { return Kernel().part<TPatternList>(); }

}  // namespace varno
