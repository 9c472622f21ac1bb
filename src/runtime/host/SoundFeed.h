// ISoundFeed: keeping the sound output fed from the frame loop.
#pragma once

namespace varno {

// The sequencer as the frame loop sees it. Sound is rendered into a ring that the device
// plays in a loop; feed writes the next stretch ahead of the play position (it is also
// called from the sequencer's own timer and from every log line). stop silences the song
// and the effects (the sound menu, closing the program).
class ISoundFeed {
public:
    virtual ~ISoundFeed() = default;
    // One periodic update: renders what is due into the ring. Nothing when the device is
    // closed or in error.
    virtual void feed() = 0;
    virtual void stop() = 0;
};

}  // namespace varno
