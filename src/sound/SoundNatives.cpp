// The sound natives: arguments converted here, the work done by the context's TSoundManager.
#include "sound/SoundNatives.h"

#include <optional>
#include <string>

#include "runtime/NativeContract.h"
#include "runtime/NativeRegistry.h"
#include "runtime/ValueOps.h"
#include "sound/SoundManager.h"

namespace varno {
namespace {

// Bridges the script natives of SoundEffect, BGM and MediaPlayer to the sound manager. Each native
// wraps its slot pointer and count in a TNativeCall and checks with has() that the highest
// argument it needs is present. It then converts the arguments with ToInt, ToText or IsTrue and
// forwards them to SoundManager() or its sequencer(). When that argument is missing, it returns
// without calling anything and without setting a result. Only the natives that yield a value call
// setInt, and the third int parameter is never read. RegisterSoundNatives keys each native by
// class and name, so the name _n_play serves both SoundEffect and BGM with different functions.
std::int32_t IntArg(const TNativeCall& call, std::int32_t i, std::int32_t fallback) {
    return call.has(i) ? ToInt(call.arg(i)) : fallback;
}

void NativeLoadSE(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    // With no argument 1, nothing is loaded and setInt is not called.
    if (!call.has(1)) return;
    call.setInt(SoundManager().loadEffect(ToText(call.arg(1))));
}

void NativePlaySE(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // Looping needs argument 2 to be both present and true; argument 3 falls back to 128 when
    // absent.
    const bool loop = call.has(2) && IsTrue(call.arg(2));
    SoundManager().playEffect(ToInt(call.arg(1)), loop, IntArg(call, 3, 128));
}

void NativeFreeSE(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    SoundManager().freeEffect(ToInt(call.arg(1)));
}

void NativePlayBGM(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // Left empty when argument 2 is absent, so playMusic can tell an omitted flag from an explicit
    // false.
    std::optional<bool> repeat;
    if (call.has(2)) repeat = IsTrue(call.arg(2));
    SoundManager().playMusic(ToText(call.arg(1)), repeat);
}

void NativeStart(TValue* slot, std::int32_t n, std::int32_t) {
    SoundManager().startMusic();
    // The result is always 0, whatever startMusic did.
    TNativeCall(slot, n).setInt(0);
}

// Takes no arguments and sets no result.
void NativeStop(TValue*, std::int32_t, std::int32_t) { SoundManager().stopMusic(); }

void NativeSetEnable(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    SoundManager().sequencer().Enable(IsTrue(call.arg(1)));
}

void NativeSetVolume(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    SoundManager().sequencer().SetVolume(ToInt(call.arg(1)));
}

void NativeCalibration(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    // Returns without calibrating unless argument 2 is present; arguments 1 and 2 go to Calibrate
    // in that order.
    if (!call.has(2)) return;
    SoundManager().sequencer().Calibrate(ToInt(call.arg(1)), ToInt(call.arg(2)));
}

void NativeSetBSize(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    SoundManager().sequencer().SetLeadLimit(ToInt(call.arg(1)));
}

void NativeSound(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    // All four arguments are required, and they reach QueueSoundEvent in their script order.
    if (!call.has(4)) return;
    SoundManager().sequencer().QueueSoundEvent(ToInt(call.arg(1)), ToInt(call.arg(2)), ToInt(call.arg(3)),
                                               ToInt(call.arg(4)));
}

void NativeGetPlayPos(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    // Script integers are 32 bits: the position wraps as a 32-bit count would.
    const std::int64_t position = SoundManager().sequencer().Query(IntArg(call, 1, 0));
    // Keeps the low 32 bits as a signed value: a position of 0x100000005 gives 5 and 0xFFFFFFFF
    // gives -1. The query argument defaults to 0.
    call.setInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(position)));
}

}  // namespace

void RegisterSoundNatives(TNativeRegistry& natives) {
    constexpr std::string_view kSoundEffect = "SoundEffect";
    natives.add(kSoundEffect, "_n_loadSE", NativeLoadSE);
    natives.add(kSoundEffect, "_n_play", NativePlaySE);
    natives.add(kSoundEffect, "_n_freeSE", NativeFreeSE);
    natives.add("BGM", "_n_play", NativePlayBGM);
    constexpr std::string_view kMediaPlayer = "MediaPlayer";
    natives.add(kMediaPlayer, "_n_start", NativeStart);
    natives.add(kMediaPlayer, "_n_stop", NativeStop);
    natives.add(kMediaPlayer, "_n_setEnable", NativeSetEnable);
    natives.add(kMediaPlayer, "_n_setVolume", NativeSetVolume);
    natives.add(kMediaPlayer, "_n_calibration", NativeCalibration);
    natives.add(kMediaPlayer, "_n_setBSize", NativeSetBSize);
    natives.add(kMediaPlayer, "_n_sound", NativeSound);
    natives.add(kMediaPlayer, "_n_getPlayPos", NativeGetPlayPos);
}

}  // namespace varno
