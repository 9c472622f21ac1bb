// Forward declarations of the sound subsystem's classes.
#pragma once

namespace varno {

class IAudioDevice;
struct TAudioRing;
class THeadlessAudioDevice;
class TSdlAudioDevice;
class TSoundGenerator;
class TEnveloper;
class TRaskel;
class TWavLoader;
class TWavWriter;
class TSoundManager;
class TSoundCalibration;

}  // namespace varno
