// TSoundCalibration: the logic of the sound calibration dialog; the window layer draws it.
#pragma once

#include <cstdint>

namespace varno {

class TRaskel;

// The dialog plays the calibration pulse while it is visible; the user moves the slider
// until the pulse sounds loudest, and the slider's position becomes the latency offset of
// the play position. The window layer shows the texts and the slider and calls show,
// move and confirm; while visible() the frame loop runs no game frames and, on each idle
// pass, waits 16 ms and feeds the output (idle). The texts are UTF-8 and Japanese (the
// window layer draws them with its Japanese font).
class TSoundCalibration {
public:
    static constexpr int kMin = 0;
    static constexpr int kMax = 10000;
    static constexpr int kStart = 2000;
    static constexpr std::int32_t kWidth = 700;
    static constexpr const char* kCaption = "サウンド調整";
    static constexpr const char* kLabel = "スライダーを動かして，音が最も大きくなる場所にあわせてください";
    static constexpr const char* kOk = "OK";

    explicit TSoundCalibration(TRaskel* sequencer = nullptr) : m_sequencer(sequencer) {}
    void setSequencer(TRaskel* sequencer) { m_sequencer = sequencer; }

    // Opens the device and starts the pulse at the slider's position.
    void show();
    // The slider moved (clamped to kMin..kMax).
    void move(int position);
    // "OK": the pulse stops, the offset stays at the last position; the dialog closes.
    void confirm();
    // One idle pass while visible: the wait is the caller's (16 ms), then the fill.
    void idle();

    bool visible() const { return m_visible; }
    int position() const { return m_position; }

private:
    TRaskel* m_sequencer;
    int m_position = kStart;
    bool m_visible = false;
};

}  // namespace varno
