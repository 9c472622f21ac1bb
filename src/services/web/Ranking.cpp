// The parameter list, the signature and the opening budget of the Ranking natives.
#include "services/web/Ranking.h"

#include <SDL.h>

#include <cstdlib>

#include "base/MessageBox.h"
#include "runtime/CaseFold.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"

namespace varno {
namespace {

// The source lives in a function-local static, so it exists before start-up installs one and is
// shared by SetKernelHashSource and CurrentKernelHash. It stays empty until then.
std::function<std::int32_t()>& KernelHashSource() {
    static std::function<std::int32_t()> source;
    return source;
}

// The desktop's opener when a window system is there; headless runs log the address.
void DefaultOpener(const std::string& url) {
    // The driver name is null when no video driver is running. The address goes to SDL only when
    // video is initialized and the driver is not "dummy". Any failure of SDL_OpenURL (a non-zero
    // result) falls through to the log line.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && driver != nullptr && std::string_view(driver) != "dummy" &&
        SDL_OpenURL(url.c_str()) == 0) {
        return;
    }
    Log("open in browser: " + url);
}

}  // namespace

std::uint32_t SignatureKey() {
    // Drops the first character of the key text and reads the rest as base 16. strtoul stops at
    // the first non-hexadecimal character, and text that does not parse gives 0.
    return static_cast<std::uint32_t>(std::strtoul(std::string(kSignatureKey.substr(1)).c_str(), nullptr, 16));
}

std::uint16_t ParameterSignature(const std::vector<std::string>& lines, std::uint32_t mix) {
    // Odd positions (1, 3, …) are weighted by the low half of mix, even positions by the high
    // half.
    const std::uint32_t high = mix >> 16;
    const std::uint32_t low = mix & 0xFFFFu;
    std::uint16_t result = 0;
    for (const std::string& line : lines) {
        std::uint32_t d = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const std::uint32_t c = static_cast<std::uint8_t>(line[i]);
            const std::uint32_t p = static_cast<std::uint32_t>(i + 1);
            // Example: the line "A" (byte 65) with low = 1 gives d = 65 after this step and 325
            // after the multiplication by 5, both kept to 16 bits.
            d = (d + c * p * ((p % 2 == 1) ? low : high)) & 0xFFFFu;
            d = (d * 5u) & 0xFFFFu;
        }
        // Because the lines are joined by exclusive-or, their order does not change the signature,
        // and an empty list signs as 0.
        result = static_cast<std::uint16_t>(result ^ d);
    }
    return result;
}

void TRanking::setParam(std::string_view name, std::string_view value) {
    // The prefix includes "=", so the name "ab" does not match a line "abc=…".
    const std::string prefix = std::string(name) + "=";
    auto it = m_lines.begin();
    for (; it != m_lines.end(); ++it) {
        // Only the first line whose prefix matches is found. Later lines with the same name are
        // neither replaced nor removed.
        if (it->size() >= prefix.size() && SameText(std::string_view(*it).substr(0, prefix.size()), prefix)) break;
    }
    if (value.empty()) {
        if (it != m_lines.end()) m_lines.erase(it);
        return;
    }
    // A replaced line keeps its place in the list, but it takes the case of the new name.
    if (it != m_lines.end()) {
        *it = prefix + std::string(value);
    } else {
        m_lines.push_back(prefix + std::string(value));
    }
}

std::string TRanking::url(std::string_view address, std::uint32_t projectHash, std::uint32_t kernelHash) const {
    std::string url = std::string(address) + "?";
    // Every line is followed by "&", so an empty list gives "address?ID=n".
    for (const std::string& line : m_lines) url += line + "&";
    const std::uint32_t mix = SignatureKey() ^ projectHash ^ kernelHash;
    return url + "ID=" + std::to_string(ParameterSignature(m_lines, mix));
}

TRanking::TOpenResult TRanking::open(std::string_view address, double nowMs, std::uint32_t projectHash,
                                     std::uint32_t kernelHash) {
    // Without this, the first refill check would measure the time since clock 0 instead of since
    // the first call.
    if (!m_started) {
        m_started = true;
        m_lastOpen = nowMs;
    }
    const std::string target = url(address, projectHash, kernelHash);
    if (!target.starts_with("http://")) {
        ShowMessage(GetMsg("URL must start with http://"));
        return TOpenResult::BadAddress;
    }
    // The budget is whole again once more ten-second periods have passed since the last
    // opening than openings were used.
    const std::int32_t used = 6 - m_budget;
    // Example: with 3 openings used and 25000 ms since the last one, 25000/60000*6 = 2.5 does not
    // exceed 3, so nothing happens. After 30001 ms the budget is refilled to 6 in one step; there
    // is no partial refill.
    if (used < (nowMs - m_lastOpen) / 60000.0 * 6.0) m_budget = 6;
    if (m_budget <= 0) {
        ShowMessage(GetMsg("Web Browser cannot be opened more than 6 times/min."));
        return TOpenResult::OverBudget;
    }
    --m_budget;
    // Only successful openings move m_lastOpen, so a refused call does not push the refill further
    // away.
    m_lastOpen = nowMs;
    if (m_opener) {
        m_opener(target);
    } else {
        DefaultOpener(target);
    }
    // The list is emptied only here. Both refusals above return with the list unchanged.
    m_lines.clear();
    return TOpenResult::Opened;
}

TRanking& Ranking() { return Kernel().part<TRanking>(); }

void SetKernelHashSource(std::function<std::int32_t()> source) { KernelHashSource() = std::move(source); }

std::int32_t CurrentKernelHash() { return KernelHashSource() ? KernelHashSource()() : 0; }

}  // namespace varno
