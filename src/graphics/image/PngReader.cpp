// Decoding PNG files from memory through libpng into 8-bit RGBA pixels.
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/image/ImageFail.h"
#include "graphics/image/ImageFile.h"

namespace varno {
namespace {

static_assert(std::endian::native == std::endian::little,
              "libpng writes R, G, B, A bytes straight into the 0xAABBGGRR pixel words");

// The most bytes libpng may allocate for one ancillary chunk, so that a chunk claiming to
// be huge (or a compressed text that inflates to gigabytes) fails instead of allocating.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;

// Deflate turns at most 1032 bytes into one: a 258-byte match coded in two bits. A file
// smaller than its pixels' bytes divided by this cannot hold them, so such a header is
// refused before the picture is allocated.
constexpr std::int64_t kMaxDeflateRatio = 1032;

// Ancillary chunks the reader has no use for (gamma and colour chunks are deliberately not
// applied, texts are not shown). libpng skips them unread beyond their CRC.
constexpr png_byte kIgnoredChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kIgnoredChunkCount = 17;
static_assert(sizeof kIgnoredChunks == 5 * kIgnoredChunkCount);

// Why RunPng stopped short.
enum class EPngStop { none, libpng, tooLarge, tooLittleData };

// Everything the libpng callbacks and RunPng share. Plain data only: an error leaves RunPng
// through longjmp, which must not skip a destructor.
struct TPngJob {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    EPngStop stop = EPngStop::none;
    char message[320] = {};  // libpng's text for EPngStop::libpng
    char warning[120] = {};  // libpng's latest warning, which may say what an error means
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    bool hasTrns = false;
    TImage* image = nullptr;                 // sized and filled by RunPng
    std::vector<png_bytep>* rows = nullptr;  // one pointer per row of image
};

// libpng's read callback: hands out the next bytes of the buffer; a short buffer is an error.
void ReadFromJob(png_structp png, png_bytep out, std::size_t count) {
    auto* job = static_cast<TPngJob*>(png_get_io_ptr(png));
    if (count > job->size - job->pos) png_error(png, "file ends early");
    std::memcpy(out, job->data + job->pos, count);
    job->pos += count;
}

// libpng's error callback: keeps the text and returns to RunPng's setjmp. A bad header is
// reported as "Invalid IHDR data" after a warning that names the faulty field, so that
// warning is added.
[[noreturn]] void KeepPngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<TPngJob*>(png_get_error_ptr(png));
    job->stop = EPngStop::libpng;
    if (!message) message = "unknown error";
    if (job->warning[0] != '\0' && std::strcmp(message, "Invalid IHDR data") == 0) {
        std::snprintf(job->message, sizeof job->message, "%.150s: %s", message, job->warning);
    } else {
        std::snprintf(job->message, sizeof job->message, "%s", message);
    }
    png_longjmp(png, 1);
}

// libpng's warnings (a damaged ancillary chunk, a tRNS that does not fit) change nothing
// we decode and must not reach standard error; the latest is kept for KeepPngError.
void KeepPngWarning(png_structp png, png_const_charp message) {
    auto* job = static_cast<TPngJob*>(png_get_error_ptr(png));
    std::snprintf(job->warning, sizeof job->warning, "%s", message ? message : "");
}

// Bits one sample of the file's colour type takes per pixel, all channels together.
std::int64_t BitsPerPixel(int colorType, int bitDepth) {
    int channels = 1;
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    default: break;
    }
    return std::int64_t{channels} * bitDepth;
}

// Reads the header, sets the transforms to 8-bit RGBA and decodes every row into
// job.image. Returns false when something failed (job.stop says what). Holds no object with
// a destructor, since libpng leaves it through longjmp; the only C++ exception that may
// leave it is std::bad_alloc from sizing the picture, outside any libpng call.
bool RunPng(png_structp png, png_infop info, TPngJob& job) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_read_info(png, info);
    png_get_IHDR(png, info, &job.width, &job.height, &job.bitDepth, &job.colorType, &job.interlace, nullptr,
                 nullptr);
    const std::int64_t pixels = std::int64_t{job.width} * std::int64_t{job.height};
    if (pixels > kMaxImagePixels) {
        job.stop = EPngStop::tooLarge;
        return false;
    }
    if (pixels * BitsPerPixel(job.colorType, job.bitDepth) / 8 / kMaxDeflateRatio >
        static_cast<std::int64_t>(job.size)) {
        job.stop = EPngStop::tooLittleData;
        return false;
    }
    job.hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    // Palette to RGB, grey below 8 bits to 8 bits (scaled to 0..255), tRNS to an alpha
    // channel; grey to RGB; 16-bit samples keep their high byte; opaque alpha where none.
    if (job.colorType == PNG_COLOR_TYPE_PALETTE || job.bitDepth < 8 || job.hasTrns) png_set_expand(png);
    if ((job.colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (job.bitDepth == 16) png_set_strip_16(png);
    if ((job.colorType & PNG_COLOR_MASK_ALPHA) == 0 && !job.hasTrns) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != std::size_t{job.width} * 4) {
        png_error(png, "unexpected pixel layout after conversion");
    }

    TImage& image = *job.image;
    image.width = static_cast<std::int32_t>(job.width);
    image.height = static_cast<std::int32_t>(job.height);
    image.pixels.resize(static_cast<std::size_t>(pixels));
    job.rows->resize(job.height);
    for (png_uint_32 y = 0; y < job.height; ++y) {
        (*job.rows)[y] = reinterpret_cast<png_bytep>(image.pixels.data() + std::size_t{y} * job.width);
    }
    // Rows only: whatever follows the image data (trailing chunks, a missing IEND) is not
    // read, as picture viewers do.
    png_read_image(png, job.rows->data());
    return true;
}

// Owns libpng's read and info structures.
class TPngReadStruct {
public:
    explicit TPngReadStruct(TPngJob& job) {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, KeepPngError, KeepPngWarning);
        if (m_png) m_info = png_create_info_struct(m_png);
    }
    ~TPngReadStruct() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    TPngReadStruct(const TPngReadStruct&) = delete;
    TPngReadStruct& operator=(const TPngReadStruct&) = delete;
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

std::string DescribePng(const TPngJob& job) {
    std::string text = "PNG " + std::to_string(job.bitDepth) + "-bit ";
    switch (job.colorType) {
    case PNG_COLOR_TYPE_GRAY: text += "grey"; break;
    case PNG_COLOR_TYPE_RGB: text += "RGB"; break;
    case PNG_COLOR_TYPE_PALETTE: text += "palette"; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: text += "grey+alpha"; break;
    default: text += "RGBA"; break;
    }
    if (job.hasTrns) text += ", tRNS";
    if (job.interlace != PNG_INTERLACE_NONE) text += ", interlaced";
    return text;
}

}  // namespace

TImage DecodePng(std::span<const std::uint8_t> bytes, std::string_view name, TImageInfo* info) {
    constexpr std::size_t kSignatureBytes = 8;
    if (bytes.size() < kSignatureBytes || png_sig_cmp(bytes.data(), 0, kSignatureBytes) != 0) {
        FailImage(name, "not a PNG file (bad signature)");
    }
    TImage image;
    std::vector<png_bytep> rows;
    TPngJob job;
    job.data = bytes.data();
    job.size = bytes.size();
    job.pos = kSignatureBytes;
    job.image = &image;
    job.rows = &rows;

    TPngReadStruct read(job);
    if (!read.png() || !read.info()) FailImage(name, "out of memory for the PNG reader");
    png_set_read_fn(read.png(), &job, ReadFromJob);
    png_set_sig_bytes(read.png(), static_cast<int>(kSignatureBytes));
    constexpr auto kMaxSide = static_cast<png_uint_32>(kMaxImagePixels);  // either side alone
    png_set_user_limits(read.png(), kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(read.png(), kMaxChunkBytes);
    png_set_chunk_cache_max(read.png(), 256);
    png_set_keep_unknown_chunks(read.png(), PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(read.png(), PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, kIgnoredChunkCount);

    if (!RunPng(read.png(), read.info(), job)) {
        switch (job.stop) {
        case EPngStop::tooLarge:
            FailImage(name, "picture too large (" + std::to_string(job.width) + " x " + std::to_string(job.height) +
                                " pixels, at most " + std::to_string(kMaxImagePixels) + ")");
        case EPngStop::tooLittleData:
            FailImage(name, "broken PNG data (too little data for " + std::to_string(job.width) + " x " +
                                std::to_string(job.height) + " pixels)");
        default: FailImage(name, std::string("broken PNG data (") + job.message + ")");
        }
    }
    if (info) info->format = DescribePng(job);
    return image;
}

}  // namespace varno
