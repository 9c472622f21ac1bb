// The one way the image readers and the writer report a file they cannot handle.
#pragma once

#include <string>
#include <string_view>

#include "graphics/image/Image.h"

namespace varno {

// Throws EImageError "NAME: WHAT." so that every message names the file first.
[[noreturn]] inline void FailImage(std::string_view name, std::string_view what) {
    std::string text;
    text.reserve(name.size() + what.size() + 3);
    text.append(name).append(": ").append(what).append(".");
    throw EImageError(text);
}

}  // namespace varno
