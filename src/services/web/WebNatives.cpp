// The natives of the kernel class Ranking: collecting parameters and opening the signed address.
#include "services/web/WebNatives.h"

#include "resources/project/PrjManager.h"
#include "runtime/Clock.h"
#include "runtime/NativeRegistry.h"
#include "runtime/natives/NativeSupport.h"
#include "services/web/Ranking.h"

namespace varno {
namespace {

double NowMs() {
    // Uses the host's clock when the host provides one. Otherwise a steady clock, created on the
    // first call, is shared by all later calls.
    if (IClock* clock = Kernel().host().clock) return clock->nowMs();
    static TSteadyClock steady;
    return steady.nowMs();
}

void NativeSetParam(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    // Does nothing unless call.has(3). Arguments 2 and 3 are taken as text for the name and the
    // value.
    if (!call.has(3)) return;
    Ranking().setParam(ToText(call.arg(2)), ToText(call.arg(3)));
}

void NativeClearParam(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    Ranking().clear();
}

void NativeOpenBrowser(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    // The signed project and kernel hashes are reinterpreted as unsigned bits. The result of open
    // is dropped, since refusals show their own message.
    Ranking().open(ToText(call.arg(2)), NowMs(), static_cast<std::uint32_t>(PrjManager().ProjectHash()),
                   static_cast<std::uint32_t>(CurrentKernelHash()));
}

}  // namespace

void RegisterWebNatives(TNativeRegistry& natives) {
    constexpr std::string_view kRanking = "Ranking";
    natives.add(kRanking, "_n_openBrowser", NativeOpenBrowser);
    natives.add(kRanking, "_n_setParam", NativeSetParam);
    natives.add(kRanking, "_n_clearParam", NativeClearParam);
}

}  // namespace varno
