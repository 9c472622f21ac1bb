// TInterruptGuard: SIGINT and SIGTERM end a game run cleanly while it lives.
#pragma once

#include <csignal>

namespace varno {

// Installs the handlers; the ones before are put back after, so that an interrupt during
// the shutdown that follows acts as usual.
class TInterruptGuard {
public:
    TInterruptGuard();
    ~TInterruptGuard();
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;

    // True once SIGINT or SIGTERM came while the guard lived.
    bool interrupted() const;

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

}  // namespace varno
