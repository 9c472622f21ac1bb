// Writing a picture as an 8-bit RGBA PNG file through libpng.
#include <png.h>

#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "graphics/image/ImageFail.h"
#include "graphics/image/ImageFile.h"

namespace varno {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the 0xAABBGGRR pixel words are handed to libpng as R, G, B, A bytes");

// What the error callback keeps for the caller. Plain data: libpng leaves WriteRows by
// longjmp.
struct TPngWriteJob {
    char message[200] = {};
};

[[noreturn]] void KeepWriteError(png_structp png, png_const_charp message) {
    auto* job = static_cast<TPngWriteJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

void DropWriteWarning(png_structp, png_const_charp) {}

// Writes the header, the rows and the end to file. Returns false when libpng failed (its
// text is in job). Holds no object with a destructor: libpng leaves it through longjmp.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, const TImage& image, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// Owns libpng's write and info structures.
class TPngWriteStruct {
public:
    explicit TPngWriteStruct(TPngWriteJob& job) {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, KeepWriteError, DropWriteWarning);
        if (m_png) m_info = png_create_info_struct(m_png);
    }
    ~TPngWriteStruct() { png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr); }
    TPngWriteStruct(const TPngWriteStruct&) = delete;
    TPngWriteStruct& operator=(const TPngWriteStruct&) = delete;
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

}  // namespace

void WritePngFile(const std::string& path, const TImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        FailImage(path, "cannot write an empty or inconsistent picture (" + std::to_string(image.width) + " x " +
                            std::to_string(image.height) + ", " + std::to_string(image.pixels.size()) + " pixels)");
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // libpng only reads through these pointers while writing.
        rows[y] = reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(image.pixels.data())) +
                  y * static_cast<std::size_t>(image.width) * 4;
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) FailImage(path, std::string("cannot write the file (") + std::strerror(errno) + ")");
    TPngWriteJob job;
    bool written = false;
    {
        TPngWriteStruct write(job);
        if (write.png() && write.info()) {
            written = WriteRows(write.png(), write.info(), file, image, rows.data());
        } else {
            std::snprintf(job.message, sizeof job.message, "out of memory for the PNG writer");
        }
    }
    const bool flushed = std::fflush(file) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed) return;

    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // no half-written picture stays behind
    if (!written) FailImage(path, std::string("cannot write the PNG file (") + job.message + ")");
    FailImage(path, std::string("cannot write the file (") + std::strerror(flushed ? errno : flushError) + ")");
}

}  // namespace varno
