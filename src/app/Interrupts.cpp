// SIGINT and SIGTERM as a flag the game run polls.
#include "app/Interrupts.h"

namespace varno {
namespace {

// Set by SIGINT and SIGTERM while the game runs. A signal handler can reach nothing but
// a flag of its own, so this one is process-wide.
volatile std::sig_atomic_t s_interrupted = 0;

extern "C" void onInterrupt(int) { s_interrupted = 1; }

}  // namespace

TInterruptGuard::TInterruptGuard() {
    s_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_previousInt);
    sigaction(SIGTERM, &action, &m_previousTerm);
}

TInterruptGuard::~TInterruptGuard() {
    sigaction(SIGINT, &m_previousInt, nullptr);
    sigaction(SIGTERM, &m_previousTerm, nullptr);
}

bool TInterruptGuard::interrupted() const { return s_interrupted != 0; }

}  // namespace varno
