// The wave output: opening, the fill schedule, the play position, errors and the calibration pattern.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "sound/Raskel.h"

namespace varno {
namespace {

class Fill : public ::testing::Test {
protected:
    THeadlessAudioDevice device;
    TRaskel seq{device};
    TEnveloper& synth = seq.synth();
    std::int16_t at(std::int64_t absolute) { return synth.ring().load(static_cast<std::uint32_t>(absolute % synth.length())); }
};

TEST_F(Fill, RequestedLengthTakesEffectAtTheNextOpening) {
    const struct {
        int request;
        int expected;
    } cases[] = {{255, 22050}, {60000, 22050}, {256, 256}, {59999, 59999}};
    for (const auto& c : cases) {
        TRaskel fresh(device);
        fresh.synth().setRequestedLength(c.request);
        EXPECT_EQ(fresh.synth().requestedLength(), c.expected) << c.request;
        EXPECT_EQ(fresh.synth().length(), 0u) << c.request;  // not at once
        fresh.Enable(true);
        EXPECT_EQ(fresh.synth().length(), static_cast<std::uint32_t>(c.expected)) << c.request;
    }
}

// The first fill after opening writes one sample at p + lead - 2; the next continues
// from there up to p + lead; every sample of the ring starts as 128.
TEST_F(Fill, FirstFillThenContinue) {
    seq.Enable(true);
    EXPECT_EQ(at(5), 128);
    device.setPlayed(1000);
    seq.Fill();
    EXPECT_EQ(seq.Query(1), 20998);
    EXPECT_EQ(seq.Query(2), 20999);
    EXPECT_EQ(at(20998), 0);    // silence rendered
    EXPECT_EQ(at(20999), 128);  // not written yet
    EXPECT_EQ(at(20997), 128);
    device.setPlayed(2000);
    seq.Fill();
    EXPECT_EQ(seq.Query(1), 20999);
    EXPECT_EQ(seq.Query(2), 22000);
    EXPECT_EQ(at(21999), 0);
    EXPECT_EQ(at(22000), 128);
    EXPECT_EQ(seq.Query(0), 4000);  // played + latency offset 2000
    EXPECT_EQ(seq.Query(3), 4000 - 20999);
    EXPECT_EQ(seq.Query(7), 0);
}

// With a lead limit larger than the ring, the window ends at p + n - 1.
TEST_F(Fill, LeadBeyondTheRing) {
    seq.SetLeadLimit(100000);
    seq.Enable(true);
    seq.Fill();
    device.setPlayed(10);
    seq.Fill();
    EXPECT_EQ(seq.Query(2), 10 + 22050 - 1);
}

// An event queued for time T takes effect at the sample the fill writes when its clock,
// which starts at the play position, reaches T.
TEST_F(Fill, EventClockStartsAtThePlayPosition) {
    seq.Enable(true);
    seq.Fill();  // one sample at 19998
    device.setPlayed(100);
    seq.QueueSoundEvent(0, 1, 42890924, 150);
    seq.QueueSoundEvent(0, 2, 3000, 150);
    seq.Fill();
    EXPECT_EQ(synth.lastEventSample(), 19999 + 50);
    EXPECT_EQ(at(19999 + 49), 0);
    EXPECT_NE(at(19999 + 50), 0);
    // Opening again ends direct control and empties the queue.
    seq.Enable(false);
    seq.Enable(true);
    EXPECT_FALSE(synth.voice(0).direct);
}

TEST_F(Fill, DeviceErrorLeavesItClosed) {
    device.failOpens(6);
    EXPECT_EQ(seq.Enable(true), kSoundDeviceError);
    EXPECT_TRUE(seq.DeviceError());
    EXPECT_FALSE(synth.opened());
    EXPECT_EQ(synth.errorText(), "MMSYSERR_NODRIVER");
    seq.Fill();
    EXPECT_EQ(seq.Query(2), 0);
    device.failOpens(0);
    EXPECT_EQ(seq.Enable(true), kSoundOk);
    EXPECT_FALSE(seq.DeviceError());
}

TEST(SoundGenerator, ErrorTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {{0, "MMSYSERR_NOERROR"},    {2, "MMSYSERR_BADDEVICEID"}, {4, "MMSYSERR_ALLOCATED"},
                 {5, "MMSYSERR_INVALHANDLE"}, {6, "MMSYSERR_NODRIVER"},    {7, "MMSYSERR_NOMEM"},
                 {8, "MMSYSERR_NOTSUPPORTED"}, {32, "WAVERR_BADFORMAT"},   {34, "WAVERR_UNPREPARED"},
                 {35, "WAVERR_SYNC"},          {1, "MMSYSTEM1"},           {33, "MMSYSTEM33"}};
    for (const auto& c : cases) EXPECT_EQ(TSoundGenerator::ErrorText(c.code), c.text);
}

TEST_F(Fill, PositionWhileClosedIsWhereItStopped) {
    EXPECT_EQ(seq.Query(0), 2000);
    seq.Enable(true);
    device.setPlayed(5000);
    seq.Enable(false);
    EXPECT_EQ(seq.Query(0), 7000);
}

// Width 700, offset 2000, play index 0: the loudest pulse at ring index 2000; samples
// 700 or more away, and every sample with i mod 100 >= 50, are 0.
TEST_F(Fill, CalibrationPattern) {
    seq.setBufferSize(44100);
    seq.Enable(true);
    seq.Calibrate(700, 2000);
    seq.Fill();
    const struct {
        std::uint32_t index;
        std::int16_t value;
    } cases[] = {{2000, 20000}, {2049, 18600}, {2050, 0}, {2100, 0 + 20000 * 600 / 700}, {2700, 0},
                 {1300, 0},     {1301, 28},    {1349, 1400}, {1350, 0}, {0, 0}, {44099, 0}};
    for (const auto& c : cases) EXPECT_EQ(synth.ring().load(c.index), c.value) << c.index;
    // The peak follows the play position.
    device.setPlayed(44100 + 100);
    seq.Fill();
    EXPECT_EQ(synth.ring().load(2100), 20000);
    // Width 0 stops the pattern and keeps the offset.
    seq.Calibrate(0, 5);
    EXPECT_EQ(synth.latencyOffset(), 2000);
    EXPECT_EQ(synth.calibrationWidth(), 0);
}

}  // namespace
}  // namespace varno
