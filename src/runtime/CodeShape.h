// Reading a finished code block instruction by instruction, for the interpreter's
// recognisers of small, fixed method shapes (forwarding methods, the string destructor).
#pragma once

#include <cstdint>

#include "runtime/CompiledInfo.h"
#include "runtime/Opcodes.h"

namespace varno {

// A position in a code block. Reading past the end gives no opcode, so a recogniser
// simply fails on a truncated block.
class TCodeCursor {
public:
    explicit TCodeCursor(const TCompiledInfo& code)
        : m_words(reinterpret_cast<const std::uint32_t*>(code.code())), m_count(code.size() / 4) {}

    // The word count-th word from here (0: the opcode); 0xFFFFFFFF beyond the block.
    std::uint32_t word(std::uint32_t k) const { return m_at + k < m_count ? m_words[m_at + k] : 0xFFFFFFFFu; }
    bool is(TOpcode op) const { return word(0) == static_cast<std::uint32_t>(op); }
    const std::uint32_t* address() const { return m_words + m_at; }
    // Moves past the current instruction (fixed-length instructions only).
    void next() {
        const std::uint32_t op = word(0);
        m_at += IsOpcode(op) && kOpcodeInfo[op].words != 0 ? kOpcodeInfo[op].words : m_count;
    }
    // Moves past the instruction when it is op; whether it was.
    bool take(TOpcode op) {
        if (!is(op)) return false;
        next();
        return true;
    }
    // Moves past any Point instructions; the last one passed, or null.
    const std::uint32_t* skipPoints() {
        const std::uint32_t* last = nullptr;
        while (is(Op_Point)) {
            last = address();
            next();
        }
        return last;
    }

private:
    const std::uint32_t* m_words;
    std::uint32_t m_count;
    std::uint32_t m_at = 0;
};

}  // namespace varno
