// The text song compiler: a small music language (notes, lengths, octaves, tempo, voices, loops) to song files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"

namespace varno {

// A mistake in a song text, with its line and column (both from 1).
class ESongError : public EVarno {
public:
    ESongError(int line, int column, const std::string& message)
        : EVarno(std::to_string(line) + ":" + std::to_string(column) + ": " + message), m_line(line), m_column(column) {}
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    int m_line;
    int m_column;
};

// Compiles a song text (the language is described in docs/sound.md) to the bytes of a
// song file. Raises ESongError on the first mistake.
std::vector<std::uint8_t> CompileSong(std::string_view text);

}  // namespace varno
