// Reading a picture file from disk and handing it to the PNG or the BMP reader by its name.
#include "graphics/image/ImageFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "graphics/image/ImageFail.h"

namespace varno {
namespace {

// No picture the host can use comes near this; anything larger is refused before reading.
constexpr std::uintmax_t kMaxImageFileBytes = std::uintmax_t{256} * 1024 * 1024;

bool EndsWithPng(std::string_view path) {
    if (path.size() < 4) return false;
    const std::string_view tail = path.substr(path.size() - 4);
    static constexpr char kLower[] = ".png";
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = tail[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kLower[i]) return false;
    }
    return true;
}

std::string ErrnoText(int error) { return std::strerror(error); }

// The whole file's bytes; refuses what is not a regular file or is too large to be a picture.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) FailImage(path, "cannot read the file (" + error.message() + ")");
    if (!std::filesystem::is_regular_file(status)) FailImage(path, "not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) FailImage(path, "cannot read the file (" + error.message() + ")");
    if (size > kMaxImageFileBytes) {
        FailImage(path, "file too large for a picture (" + std::to_string(size) + " bytes, at most " +
                            std::to_string(kMaxImageFileBytes) + ")");
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) FailImage(path, "cannot read the file (" + ErrnoText(errno) + ")");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) FailImage(path, "cannot read the file (" + ErrnoText(errno) + ")");
    bytes.resize(got);  // a file that shrank meanwhile is read as it is now
    return bytes;
}

}  // namespace

TImage ReadImageFile(const std::string& path, TImageInfo* info) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    if (EndsWithPng(path)) return DecodePng(bytes, path, info);
    return DecodeBmp(bytes, path, info);
}

}  // namespace varno
