// TRanking: the parameter list, its signature and the rate-limited opening of web addresses (the Ranking natives' state).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Kernel.h"

namespace varno {

// The fixed key of the signature, kept as the text it is written in.
constexpr std::string_view kSignatureKey = "$5E27C093";

// The signature of a parameter list under the mixed hash (key ^ project ^ kernel): each
// line's bytes weighted by their 1-based position and by the low (odd positions) or high
// (even positions) half of mix, in 16 bits, the lines' values joined by exclusive-or.
std::uint16_t ParameterSignature(const std::vector<std::string>& lines, std::uint32_t mix);

// The key as an integer ("$" and eight hexadecimal digits).
std::uint32_t SignatureKey();

// One per kernel context (Ranking()).
class TRanking final : public TKernelPart {
public:
    enum class TOpenResult { Opened, BadAddress, OverBudget };

    // Replaces the line of that name (compared without regard to case) in place, appends a
    // new one, or removes it when value is empty.
    void setParam(std::string_view name, std::string_view value);
    void clear() { m_lines.clear(); }
    const std::vector<std::string>& lines() const { return m_lines; }

    // The address with every parameter line, "&" after each, and "ID=" with the signature.
    std::string url(std::string_view address, std::uint32_t projectHash, std::uint32_t kernelHash) const;

    // Opens the address with the parameters at time nowMs (milliseconds of the host's
    // clock): refused addresses and an exhausted budget show their message and keep the
    // list; an opening empties it. The first call takes its time as the start.
    TOpenResult open(std::string_view address, double nowMs, std::uint32_t projectHash, std::uint32_t kernelHash);

    std::int32_t budget() const { return m_budget; }

    // Where addresses go: by default SDL's URL opener when a real video driver runs, else
    // a log line. Tests install their own.
    using TOpener = std::function<void(const std::string& url)>;
    void setOpener(TOpener opener) { m_opener = std::move(opener); }

private:
    std::vector<std::string> m_lines;
    std::int32_t m_budget = 6;
    double m_lastOpen = 0;
    bool m_started = false;
    TOpener m_opener;
};

TRanking& Ranking();

// The kernel hash start-up computed, for the signature; start-up installs its source.
void SetKernelHashSource(std::function<std::int32_t()> source);
// The installed source's value; 0 without one.
std::int32_t CurrentKernelHash();

}  // namespace varno
