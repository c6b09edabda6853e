// The sound mixer on OpenAL Soft's wave-file writer: what is played really
// comes out, at its pitch, level and side; channels and their handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cdaudio.h"
#include "platform/soundmixer.h"
#include "soundtestutil.h"
#include "tests/polluntil.h"

using namespace platform;
using namespace soundtest;

namespace {

std::string tempdir;
std::string outputwave;
std::vector<std::string> loglines;

void collectlog(const char *line) { loglines.push_back(line); }

// OpenAL Soft reads its configuration once, at the first call of the
// process, so the writer is chosen before any test runs: every process (ctest
// runs each test in its own) gets its own directory and output file.
class WaveOutputEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        tempdir = maketempdir("zorna-sound");
        ASSERT_NE(tempdir, "");
        outputwave = tempdir + "/out.wav";
        std::string conf = tempdir + "/alsoft.conf";
        FILE *f = fopen(conf.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f,
                "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                "frequency = 44100\nhrtf = false\nstereo-mode = speakers\n"
                "[wave]\nfile = %s\n",
                outputwave.c_str());
        fclose(f);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    void TearDown() override {
        if (!tempdir.empty()) {
            for (const char *f : {"/out.wav", "/alsoft.conf", "/tone.wav", "/other.wav"}) unlink((tempdir + f).c_str());
            rmdir(tempdir.c_str());
        }
    }
};

const ::testing::Environment *const waveenvironment = ::testing::AddGlobalTestEnvironment(new WaveOutputEnvironment);

// Waits until the writer has written `ms` more of its output (44.1 kHz
// 16-bit stereo) than when asked: what a test measures is what the mixer
// made meanwhile, however late a busy machine runs it.
void waitoutput(int ms) {
    const long from = filesize(outputwave), more = 44100L * 4 * ms / 1000;
    EXPECT_TRUE(polluntil([&] { return filesize(outputwave) - from >= more; }, 20000, 5000))
        << "the mixer wrote " << filesize(outputwave) - from << " of " << more << " bytes";
}

SoundMixerConfig config(uint32_t channels) {
    SoundMixerConfig c = {};
    c.size = soundconfigsize;
    c.flags = soundprimarybuffer;
    c.channels = channels;
    return c;
}

class SoundMixerTest : public ::testing::Test {
protected:
    SoundMixer *mixer = nullptr;
    std::vector<SoundWave *> waves;

    void SetUp() override {
        loglines.clear();
        soundmixersetlog(collectlog);
    }
    void TearDown() override {
        for (SoundWave *w : waves) QMDX_FreeWave(mixer, w);
        soundmixerclose(mixer);
        soundmixersetlog(nullptr);
    }

    // The client's start-up sequence.
    void open(uint32_t channels = soundmaxchannels) {
        SoundMixerConfig c = config(channels);
        mixer = QMDX_InitEx(&c);
        ASSERT_NE(mixer, nullptr) << (loglines.empty() ? "" : loglines.back());
        EXPECT_EQ(QMDX_Activate(mixer, 1), 1);
        EXPECT_EQ(QMDX_OpenChannel(mixer, 0, soundopenall), 1);
    }

    SoundWave *wave(const ToneShape &t, const char *file = "tone.wav") {
        std::string path = tempdir + "/" + file;
        EXPECT_TRUE(writefile(path, tonewave(t)));
        SoundWave *w = QMDX_OpenWave(nullptr, path.c_str(), nullptr, soundwavefromfile);
        EXPECT_NE(w, nullptr);
        if (w) waves.push_back(w);
        return w;
    }

    // Waits (bounded) until the handle's sound has finished.
    [[nodiscard]] bool waitdone(int handle, int limitms = 20000) {
        return polluntil([&] { return QMDX_IsChannelDone(mixer, handle) != 0; }, limitms, 5000);
    }

    // Closes the device, which completes the output file, and reads it.
    Capture finish() {
        waitoutput(60);  // a little silence after the last sound
        soundmixerclose(mixer);
        mixer = nullptr;
        Capture cap = readcapture(outputwave);
        EXPECT_EQ(cap.fault, "");
        EXPECT_EQ(cap.rate, 44100);
        EXPECT_EQ(cap.channels.size(), 2u);
        return cap;
    }

    Capture playonce(const ToneShape &t, int flags, int frequency = 0) {
        SoundWave *w = wave(t);
        int h = QMDX_FindChannel(mixer, soundfindlru, nullptr);
        EXPECT_NE(h, 0);
        if (frequency) {
            EXPECT_EQ(QMDX_SetFrequency(mixer, h, soundsetnext, frequency), 1);
        }
        EXPECT_EQ(QMDX_PlayEx(mixer, h, flags, w, 0, nullptr), 1);
        EXPECT_EQ(QMDX_IsChannelDone(mixer, h), 0);
        EXPECT_TRUE(waitdone(h));
        return finish();
    }
};

TEST_F(SoundMixerTest, EveryWaveFormatComesOutAtItsPitch) {
    struct Case {
        ToneShape tone;
    } cases[] = {
        {{1, 16, 22050, 441.0, 0.3, 0.5}},
        {{2, 16, 44100, 523.0, 0.3, 0.5}},
        {{1, 8, 11025, 300.0, 0.3, 0.5}},
        {{2, 8, 8000, 700.0, 0.3, 0.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tone.channels << " channels, " << c.tone.bits << " bits, " << c.tone.rate
                                        << " Hz");
        open();
        Capture cap = playonce(c.tone, soundplayatlistener);
        std::vector<float> mix = mixdown(cap);
        Span s = sounding(mix);
        ASSERT_TRUE(s.found) << "the output is silent";
        // A half-scale tone, heard under the mix's headroom.
        EXPECT_GT(peak(mix), 0.4f * soundmixgain);
        EXPECT_NEAR(double(s.last - s.first) / cap.rate, c.tone.seconds, 0.03);
        EXPECT_NEAR(pitch(mix, cap.rate, s.first, s.last), c.tone.hertz, c.tone.hertz * 0.02);
        for (SoundWave *w : waves) QMDX_FreeWave(nullptr, w);
        waves.clear();
    }
}

TEST_F(SoundMixerTest, SetFrequencyChangesThePitch) {
    const ToneShape tone = {1, 16, 22050, 441.0, 0.3, 0.5};
    {
        SCOPED_TRACE("for the next play: double the rate");
        open();
        Capture cap = playonce(tone, soundplayatlistener, 2 * tone.rate);
        std::vector<float> mix = mixdown(cap);
        Span s = sounding(mix);
        ASSERT_TRUE(s.found);
        EXPECT_NEAR(pitch(mix, cap.rate, s.first, s.last), 882.0, 882.0 * 0.02);
        // Twice as fast, so half as long.
        EXPECT_NEAR(double(s.last - s.first) / cap.rate, 0.15, 0.03);
    }
    {
        SCOPED_TRACE("now, on a playing sound: half the rate");
        open();
        SoundWave *w = wave(tone);
        int h = QMDX_FindChannel(mixer, soundfindlru, nullptr);
        // Each pitch is measured over what the writer wrote while it held:
        // from the output's size when it was set (and a margin, for what
        // the mixer had made but not yet written then) to the size when the
        // next change came.
        ASSERT_EQ(QMDX_PlayEx(mixer, h, soundplayatlistener, w, -1, nullptr), 1);
        const long played = filesize(outputwave);
        waitoutput(250);
        EXPECT_EQ(QMDX_SetFrequency(mixer, h, soundsetnow, tone.rate / 2), 1);
        const long halved = filesize(outputwave);
        waitoutput(350);
        EXPECT_EQ(QMDX_IsChannelDone(mixer, h), 0) << "a repeating play goes on until stopped";
        const long stopped = filesize(outputwave);
        EXPECT_EQ(QMDX_StopChannel(mixer, h, 0), 1);
        EXPECT_EQ(QMDX_IsChannelDone(mixer, h), 1);
        Capture cap = finish();
        std::vector<float> mix = mixdown(cap);
        const long finished = filesize(outputwave);
        const size_t margin = size_t(cap.rate / 10);
        const size_t full = frameat(cap, finished, played) + margin, half = frameat(cap, finished, halved) + margin;
        const size_t end = frameat(cap, finished, stopped);
        ASSERT_LE(full + margin, half) << "the output after the play";
        ASSERT_LE(half + 2 * margin, end) << "the output after the change";
        EXPECT_NEAR(pitch(mix, cap.rate, full, half - margin), 441.0, 9.0);
        EXPECT_NEAR(pitch(mix, cap.rate, half, end), 220.5, 4.5);
    }
}

// Plays a mono tone from `offset` relative to the listener (moved onto the
// listener once it plays, when `thenonlistener` is set) and returns the
// (left, right) levels of what was heard.
struct Heard {
    double left, right;
    // Constant under the panning law, so sides can be compared by loudness.
    double level() const { return std::sqrt(left * left + right * right); }
};

class SoundPositionTest : public SoundMixerTest {
protected:
    Heard hear(const float offset[3], const float forward[3], int flags, const SoundDistanceMap &map,
               bool thenonlistener = false) {
        const float listener[3] = {100.0f, -20.0f, 7.0f};
        const float up[3] = {0.0f, 1.0f, 0.0f};
        const float still[3] = {0.0f, 0.0f, 0.0f};
        open();
        SoundWave *w = wave({1, 16, 22050, 441.0, 0.2, 0.5});
        EXPECT_EQ(QMDX_SetListenerPosition(mixer, listener, 0), 1);
        EXPECT_EQ(QMDX_SetListenerOrientation(mixer, forward, up, 0), 1);
        EXPECT_EQ(QMDX_SetListenerVelocity(mixer, still, 0), 1);
        float at[3] = {listener[0] + offset[0], listener[1] + offset[1], listener[2] + offset[2]};
        int h = QMDX_FindChannel(mixer, soundfindlru, nullptr);
        EXPECT_EQ(QMDX_SetDistanceMapping(mixer, h, soundsetnow | soundsetnext, &map), 1);
        EXPECT_EQ(QMDX_SetSourcePosition(mixer, h, soundsetnow | soundsetnext, at), 1);
        EXPECT_EQ(QMDX_PlayEx(mixer, h, flags, w, 0, nullptr), 1);
        if (thenonlistener) {
            EXPECT_EQ(soundchannelonlistener(mixer, h), 1);
        }
        EXPECT_TRUE(waitdone(h));
        Capture cap = finish();
        // Levels over the stretch that sounds: the silence around it grows
        // with how late the writer's thread runs, so it must not count.
        Span s = sounding(mixdown(cap));
        if (!s.found) return {0.0, 0.0};
        return {rms(cap.channels[0], s.first, s.last + 1), rms(cap.channels[1], s.first, s.last + 1)};
    }
};

TEST_F(SoundPositionTest, DistanceMappingAndListenerOrientation) {
    const SoundDistanceMap map = {sounddistancemapsize, 1.0f, 10.0f, 1.0f};
    const float right5[3] = {5.0f, 0.0f, 0.0f};
    const float right05[3] = {0.5f, 0.0f, 0.0f};
    const float right20[3] = {20.0f, 0.0f, 0.0f};
    // Forward as the camera passes it: not a unit vector (the up of hear()
    // is not square to it either).
    const float ahead[3] = {0.0f, -3.0f, -6.0f};  // +x is to the right
    const float behind[3] = {0.0f, 0.0f, 0.5f};   // turned round: +x is to the left

    Heard mid = hear(right5, ahead, soundplaypositioned, map);
    EXPECT_GT(mid.right, 0.01);
    EXPECT_GT(mid.right, 2.0 * mid.left) << "a source to the right is heard on the right";

    Heard turned = hear(right5, behind, soundplaypositioned, map);
    EXPECT_GT(turned.left, 2.0 * turned.right) << "turning the listener moves it to the left";

    Heard close = hear(right05, ahead, soundplaypositioned, map);
    // Linear fall-off: full volume inside near, 1 - (5 - 1) / (10 - 1) at 5.
    double ratio = close.level() / mid.level();
    EXPECT_NEAR(ratio, 9.0 / 5.0, 0.3);

    Heard far = hear(right20, ahead, soundplaypositioned, map);
    EXPECT_LT(far.level(), 0.001) << "beyond far the sound is silent";

    const float front05[3] = {0.0f, 0.0f, -0.5f};
    Heard front = hear(front05, ahead, soundplaypositioned, map);
    Heard atlistener = hear(right20, ahead, soundplayatlistener, map);
    EXPECT_NEAR(atlistener.level() / front.level(), 1.0, 0.1) << "a play at the listener ignores the source position";
    EXPECT_NEAR(atlistener.left / atlistener.right, 1.0, 0.05) << "and is centred";
    // Beyond far on the right, then moved onto the listener as it plays.
    Heard moved = hear(right20, ahead, soundplaypositioned, map, true);
    EXPECT_NEAR(moved.level() / front.level(), 1.0, 0.1) << "a sound moved onto the listener is heard in full";
    EXPECT_NEAR(moved.left / moved.right, 1.0, 0.05) << "and centred";
}

TEST_F(SoundMixerTest, VolumeScalesTheOutput) {
    const ToneShape tone = {1, 16, 22050, 441.0, 0.2, 0.5};
    double level[2];
    const int volumes[2] = {127 * 256, 32 * 256};
    for (int i = 0; i < 2; i++) {
        open();
        SoundWave *w = wave(tone);
        int h = QMDX_FindChannel(mixer, soundfindlru, nullptr);
        EXPECT_EQ(QMDX_SetVolume(mixer, h, soundsetnow | soundsetnext, volumes[i]), 1);
        EXPECT_EQ(QMDX_PlayEx(mixer, h, soundplayatlistener, w, 0, nullptr), 1);
        EXPECT_TRUE(waitdone(h));
        Capture cap = finish();
        std::vector<float> mix = mixdown(cap);
        Span s = sounding(mix);
        level[i] = s.found ? rms(mix, s.first, s.last + 1) : 0.0;
        for (SoundWave *x : waves) QMDX_FreeWave(nullptr, x);
        waves.clear();
    }
    EXPECT_GT(level[1], 0.0);
    EXPECT_NEAR(level[0] / level[1], 127.0 / 32.0, 0.3);
}

TEST_F(SoundMixerTest, LoopCountsRepeatTheWave) {
    open();
    SoundWave *w = wave({1, 16, 22050, 441.0, 0.1, 0.5});
    int h = QMDX_FindChannel(mixer, soundfindlru, nullptr);
    ASSERT_EQ(QMDX_PlayEx(mixer, h, soundplayatlistener, w, 2, nullptr), 1);
    EXPECT_TRUE(waitdone(h));
    Capture cap = finish();
    Span s = sounding(mixdown(cap));
    ASSERT_TRUE(s.found);
    EXPECT_NEAR(double(s.last - s.first) / cap.rate, 0.3, 0.03) << "two more times: three plays";

    open();
    w = wave({1, 16, 22050, 441.0, 0.1, 0.5});
    h = QMDX_FindChannel(mixer, soundfindlru, nullptr);
    EXPECT_EQ(QMDX_PlayEx(mixer, h, soundplayatlistener, w, -2, nullptr), 0);
    EXPECT_EQ(QMDX_PlayEx(mixer, h, soundplayatlistener, nullptr, 0, nullptr), 0);
}

TEST_F(SoundMixerTest, TwentyFourChannelsAndStaleHandles) {
    open();
    SoundWave *w = wave({1, 16, 22050, 441.0, 0.1, 0.5});
    std::vector<int> handles;
    for (int i = 0; i < soundmaxchannels; i++) {
        int h = QMDX_FindChannel(mixer, soundfindfree, nullptr);
        ASSERT_NE(h, 0) << "channel " << i;
        ASSERT_EQ(QMDX_PlayEx(mixer, h, soundplayatlistener, w, -1, nullptr), 1);
        handles.push_back(h);
    }
    for (int h : handles) EXPECT_EQ(QMDX_IsChannelDone(mixer, h), 0);
    EXPECT_EQ(QMDX_FindChannel(mixer, soundfindfree, nullptr), 0) << "all 24 busy: no 25th";

    // The 25th play takes the channel handed out longest ago.
    int fresh = QMDX_FindChannel(mixer, soundfindlru, nullptr);
    ASSERT_NE(fresh, 0);
    for (int h : handles) EXPECT_NE(fresh, h);
    EXPECT_EQ(QMDX_IsChannelDone(mixer, handles[0]), 1) << "the oldest sound was stopped";
    ASSERT_EQ(QMDX_PlayEx(mixer, fresh, soundplayatlistener, w, -1, nullptr), 1);
    int stillplaying = 0;
    for (size_t i = 1; i < handles.size(); i++) stillplaying += !QMDX_IsChannelDone(mixer, handles[i]);
    EXPECT_EQ(stillplaying, soundmaxchannels - 1);
    // So the new sound sits on the oldest one's channel; its stale handle
    // reaches nothing there.
    const float away[3] = {1000.0f, 0.0f, 0.0f};
    EXPECT_EQ(QMDX_StopChannel(mixer, handles[0], 0), 0);
    EXPECT_EQ(QMDX_SetSourcePosition(mixer, handles[0], soundsetnow, away), 0);
    EXPECT_EQ(QMDX_SetVolume(mixer, handles[0], soundsetnow, 0), 0);
    EXPECT_EQ(QMDX_SetFrequency(mixer, handles[0], soundsetnow, 1000), 0);
    EXPECT_EQ(soundchannelonlistener(mixer, handles[0]), 0);
    EXPECT_EQ(QMDX_PlayEx(mixer, handles[0], soundplayatlistener, w, 0, nullptr), 0);
    EXPECT_EQ(QMDX_IsChannelDone(mixer, fresh), 0);
    EXPECT_EQ(QMDX_IsChannelDone(mixer, handles[0]), 1);

    // No handle that was never handed out reaches a channel.
    for (int forged : {0, -1, 1, 24, 25, 31, 32 | 30, int(0x7fffffff)})
        EXPECT_EQ(QMDX_StopChannel(mixer, forged, 0), 0) << forged;
    EXPECT_EQ(QMDX_IsChannelDone(mixer, fresh), 0);

    // Stopping everything frees every channel for a free search again.
    EXPECT_EQ(QMDX_StopChannel(mixer, 0, soundsetall), 1);
    EXPECT_EQ(QMDX_IsChannelDone(mixer, fresh), 1);
    int again = QMDX_FindChannel(mixer, soundfindfree, nullptr);
    EXPECT_NE(again, 0);
    for (int h : handles) EXPECT_NE(again, h);
}

TEST_F(SoundMixerTest, ChannelsAreHandedOutOnlyOnceOpened) {
    SoundMixerConfig c = config(4);
    mixer = QMDX_InitEx(&c);
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(QMDX_FindChannel(mixer, soundfindlru, nullptr), 0);
    EXPECT_EQ(QMDX_OpenChannel(mixer, 4, soundopenone), 0) << "a 4-channel mixer has 0 to 3";
    EXPECT_EQ(QMDX_OpenChannel(mixer, 2, soundopenone), 1);
    int h = QMDX_FindChannel(mixer, soundfindfree, nullptr);
    EXPECT_NE(h, 0);
    SoundWave *w = wave({1, 16, 22050, 441.0, 0.1, 0.5});
    ASSERT_EQ(QMDX_PlayEx(mixer, h, soundplayatlistener, w, -1, nullptr), 1);
    EXPECT_EQ(QMDX_FindChannel(mixer, soundfindfree, nullptr), 0) << "one open channel, busy";
    EXPECT_EQ(QMDX_OpenChannel(mixer, 0, soundopenall), 1);
    for (int i = 0; i < 3; i++) {
        int more = QMDX_FindChannel(mixer, soundfindfree, nullptr);
        ASSERT_NE(more, 0) << i;
        ASSERT_EQ(QMDX_PlayEx(mixer, more, soundplayatlistener, w, -1, nullptr), 1);
    }
    EXPECT_EQ(QMDX_FindChannel(mixer, soundfindfree, nullptr), 0) << "all four busy";
    EXPECT_EQ(QMDX_IsChannelDone(mixer, h), 0);
}

TEST_F(SoundMixerTest, FreeingAPlayingWaveStopsItsChannels) {
    open();
    SoundWave *doomed = wave({1, 16, 22050, 441.0, 0.1, 0.5});
    SoundWave *other = wave({1, 8, 11025, 300.0, 0.2, 0.5}, "other.wav");
    int a = QMDX_FindChannel(mixer, soundfindfree, nullptr);
    ASSERT_EQ(QMDX_PlayEx(mixer, a, soundplayatlistener, doomed, -1, nullptr), 1);
    int b = QMDX_FindChannel(mixer, soundfindfree, nullptr);
    ASSERT_EQ(QMDX_PlayEx(mixer, b, soundplayatlistener, other, -1, nullptr), 1);
    waves.erase(waves.begin());
    EXPECT_EQ(QMDX_FreeWave(mixer, doomed), 1);
    EXPECT_EQ(QMDX_IsChannelDone(mixer, a), 1);
    EXPECT_EQ(QMDX_IsChannelDone(mixer, b), 0) << "other waves play on";
    EXPECT_EQ(QMDX_StopChannel(mixer, b, 0), 1);

    // A wave outlives the mixer: after a close and a new open it plays again.
    soundmixerclose(mixer);
    mixer = nullptr;
    open();
    int c = QMDX_FindChannel(mixer, soundfindfree, nullptr);
    ASSERT_EQ(QMDX_PlayEx(mixer, c, soundplayatlistener, other, 0, nullptr), 1);
    EXPECT_TRUE(waitdone(c));
    Capture cap = finish();
    std::vector<float> mix = mixdown(cap);
    Span s = sounding(mix);
    ASSERT_TRUE(s.found);
    EXPECT_NEAR(pitch(mix, cap.rate, s.first, s.last), 300.0, 6.0);
}

TEST_F(SoundMixerTest, RefusedConfigurationsAndSettings) {
    SoundMixerConfig bad[] = {config(0), config(soundmaxchannels + 1), config(24)};
    bad[2].size = 16;
    for (const SoundMixerConfig &c : bad) {
        loglines.clear();
        EXPECT_EQ(QMDX_InitEx(&c), nullptr);
        EXPECT_EQ(loglines.size(), 1u);
    }
    EXPECT_EQ(QMDX_InitEx(nullptr), nullptr);

    open();
    loglines.clear();
    SoundMixerConfig c = config(24);
    EXPECT_EQ(QMDX_InitEx(&c), nullptr) << "one mixer at a time";
    EXPECT_EQ(loglines.size(), 1u);

    int h = QMDX_FindChannel(mixer, soundfindfree, nullptr);
    ASSERT_NE(h, 0);
    const float nan3[3] = {0.0f, NAN, 0.0f};
    const float ok3[3] = {0.0f, 0.0f, -1.0f};
    EXPECT_EQ(QMDX_SetSourcePosition(mixer, h, soundsetnow, nan3), 0);
    EXPECT_EQ(QMDX_SetSourcePosition(mixer, h, soundsetnow, nullptr), 0);
    EXPECT_EQ(QMDX_SetListenerPosition(mixer, nan3, 0), 0);
    EXPECT_EQ(QMDX_SetListenerOrientation(mixer, ok3, nan3, 0), 0);
    const float zero3[3] = {0.0f, 0.0f, 0.0f};
    const float along3[3] = {0.0f, 0.0f, 2.0f};
    EXPECT_EQ(QMDX_SetListenerOrientation(mixer, zero3, along3, 0), 0);
    EXPECT_EQ(QMDX_SetListenerOrientation(mixer, ok3, along3, 0), 0) << "up along forward";
    EXPECT_EQ(QMDX_SetListenerOrientation(mixer, ok3, zero3, 0), 0);
    EXPECT_EQ(QMDX_SetListenerOrientation(mixer, along3, ok3, 0), 0);
    EXPECT_EQ(QMDX_SetListenerVelocity(mixer, nullptr, 0), 0);
    SoundDistanceMap maps[] = {
        {sounddistancemapsize, 10.0f, 5.0f, 1.0f},  // far before near
        {sounddistancemapsize, 5.0f, 5.0f, 1.0f},   // no room to fall
        {sounddistancemapsize, -1.0f, 5.0f, 1.0f}, {sounddistancemapsize, 1.0f, INFINITY, 1.0f},
        {sounddistancemapsize, 1.0f, 5.0f, -1.0f}, {12, 1.0f, 5.0f, 1.0f},
    };
    for (const SoundDistanceMap &m : maps) {
        EXPECT_EQ(QMDX_SetDistanceMapping(mixer, h, soundsetnow, &m), 0) << m.near << " " << m.far;
        EXPECT_EQ(QMDX_SetDistanceMapping(mixer, 0, soundsetall, &m), 0);
    }
    const SoundDistanceMap start = {sounddistancemapsize, 20.0f, 200.0f, 1.0f};
    EXPECT_EQ(QMDX_SetDistanceMapping(mixer, h, soundsetall, &start), 1);
    EXPECT_EQ(QMDX_SetVolume(mixer, h, soundsetall, 32767), 1);
}

// The virtual disc: a directory of numbered track files.
class VirtualDiscTest : public SoundMixerTest {
protected:
    std::string discdir;
    std::vector<std::string> files;

    void SetUp() override {
        SoundMixerTest::SetUp();
        discdir = maketempdir("zorna-disc");
        ASSERT_NE(discdir, "");
    }
    void TearDown() override {
        for (const std::string &f : files) unlink(f.c_str());
        rmdir(discdir.c_str());
        SoundMixerTest::TearDown();
    }
    void track(int number, double hertz, double seconds, int rate = 8000) {
        char name[32];
        snprintf(name, sizeof name, "/track%02d.wav", number);
        files.push_back(discdir + name);
        ASSERT_TRUE(writefile(files.back(), tonewave({1, 16, rate, hertz, seconds, 0.5})));
    }
};

TEST_F(VirtualDiscTest, StatusOfTheDisc) {
    CdAudio cd;
    // No track files: no disc, and nothing plays.
    EXPECT_EQ(cd.open(discdir.c_str()), 0);
    EXPECT_EQ(cd.mediapresent(), 0);
    EXPECT_EQ(cd.currenttrack(), 0);
    EXPECT_EQ(cd.play(nullptr, 2, 2), 0);
    EXPECT_EQ(cd.open("/nonexistent-zorna-disc"), 0);
    EXPECT_EQ(cd.open(nullptr), 0);

    // Tracks 2 to 4 and 6: the disc ends at the last file, and the missing
    // track 5 is silent. Track 1 is data.
    track(2, 440.0, 0.3);
    track(3, 440.0, 0.2);
    track(4, 440.0, 0.4);
    track(6, 440.0, 0.4);
    EXPECT_EQ(cd.open(discdir.c_str()), 6);
    EXPECT_EQ(cd.mediapresent(), 1);
    EXPECT_EQ(cd.numberoftracks(), 6);
    const uint32_t lengths[] = {0, 0, 300, 200, 400, 0, 400, 0};
    for (int t = 0; t <= 7; t++) EXPECT_EQ(cd.tracklength(t), lengths[t]) << "track " << t;
    EXPECT_EQ(cd.length(), 1300u);
    EXPECT_EQ(cd.currenttrack(), 1) << "a stopped disc rests at its start";

    // Bad ranges change nothing.
    EXPECT_EQ(cd.play(nullptr, 1, 2), 0);
    EXPECT_EQ(cd.play(nullptr, 7, 7), 0);
    EXPECT_EQ(cd.play(nullptr, 3, 2), 0);
    EXPECT_EQ(cd.playing(), 0);
    cd.close();
    EXPECT_EQ(cd.mediapresent(), 0);
}

// A damaged first track (a file cut short, a file that is no wave at all)
// is logged and silent; the tracks after it keep their numbers and are heard.
TEST_F(VirtualDiscTest, ADamagedTrackCostsOnlyItself) {
    struct Case {
        const char *damage;
        std::vector<uint8_t> bytes;
        const char *reason;
    } cases[] = {
        {"cut short", tonewave({1, 16, 11025, 330.0, 0.4, 0.5}), "truncated"},
        {"not a wave", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}, "not a RIFF file"},
    };
    cases[0].bytes.resize(cases[0].bytes.size() / 2);
    track(3, 440.0, 0.4, 11025);
    track(4, 660.0, 0.4, 11025);
    files.push_back(discdir + "/track02.wav");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.damage);
        loglines.clear();
        ASSERT_TRUE(writefile(files.back(), c.bytes));
        CdAudio cd;
        ASSERT_EQ(cd.open(discdir.c_str()), 4);
        EXPECT_EQ(cd.tracklength(2), 0u);
        EXPECT_EQ(cd.tracklength(3), 400u);
        EXPECT_EQ(cd.tracklength(4), 400u);
        bool logged = false;
        for (const std::string &line : loglines)
            logged =
                logged || (line.find("track02.wav") != std::string::npos && line.find(c.reason) != std::string::npos);
        EXPECT_TRUE(logged) << "the damaged track and its fault are logged";
        // The damaged track takes no time: the head is at once past it.
        ASSERT_EQ(cd.play(nullptr, 2, 2), 1);
        EXPECT_EQ(cd.currenttrack(), 3);
        EXPECT_EQ(cd.playing(), 0);
        // A range over it plays the tracks that sound, back to back.
        open();
        ASSERT_EQ(cd.play(mixer, 2, 4), 1);
        EXPECT_EQ(cd.currenttrack(), 3);
        EXPECT_TRUE(polluntil([&] { return !cd.playing(); }, 10000, 20000));
        EXPECT_EQ(cd.currenttrack(), 5);
        Capture cap = finish();
        std::vector<float> mono = mixdown(cap);
        Span span = sounding(mono);
        ASSERT_TRUE(span.found) << "the music is silent";
        EXPECT_NEAR(double(span.last - span.first) / 44100.0, 0.8, 0.05);
        size_t tenth = 44100 / 10;
        EXPECT_NEAR(pitch(mono, 44100, span.first + tenth, span.first + 3 * tenth), 440.0, 10.0);
        EXPECT_NEAR(pitch(mono, 44100, span.first + 5 * tenth, span.first + 7 * tenth), 660.0, 15.0);
        cd.close();
    }
}

TEST_F(VirtualDiscTest, ASilentDiscKeepsTimeAndStopsAfterItsRange) {
    // Track 3 is long, so a busy machine that holds the test off its core
    // for a while still finds the head inside it.
    track(2, 440.0, 0.3);
    track(3, 440.0, 1.0);
    track(4, 440.0, 0.3);
    CdAudio cd;
    ASSERT_EQ(cd.open(discdir.c_str()), 4);
    uint32_t before = platform::millis();
    ASSERT_EQ(cd.play(nullptr, 2, 3), 1);
    uint32_t after = platform::millis();
    int t = 0;
    uint32_t ms = 0;
    cd.position(&t, &ms);
    EXPECT_EQ(t, 2);
    EXPECT_LE(ms, platform::millis() - before);
    // With no mixer the head moves with the clock: inside track 3 its place
    // is the time since the play less track 2's 300 ms, the time taken
    // between the clock readings around the play and around the question.
    uint32_t asked = 0, answered = 0;
    ASSERT_TRUE(polluntil(
        [&] {
            asked = platform::millis();
            cd.position(&t, &ms);
            answered = platform::millis();
            return t != 2;
        },
        10000, 2000));
    ASSERT_EQ(t, 3);
    EXPECT_GE(ms + 300, asked - after);
    EXPECT_LE(ms + 300, answered - before);
    // The range runs out after both tracks' time, not before: the head then
    // waits at the next track.
    ASSERT_TRUE(polluntil([&] { return !cd.playing(); }, 10000, 2000));
    EXPECT_GE(platform::millis() - before, 1300u);
    EXPECT_EQ(cd.currenttrack(), 4);
    EXPECT_EQ(cd.playing(), 0);
    // A range past the end of the disc is cut to it.
    ASSERT_EQ(cd.play(nullptr, 4, 99), 1);
    EXPECT_EQ(cd.currenttrack(), 4);
    cd.stop();
    EXPECT_EQ(cd.currenttrack(), 1);
    EXPECT_EQ(cd.playing(), 0);
}

TEST_F(VirtualDiscTest, TracksAreHeardBackToBackBesideTheEffects) {
    track(2, 440.0, 0.4, 11025);
    track(3, 660.0, 0.4, 11025);
    CdAudio cd;
    ASSERT_EQ(cd.open(discdir.c_str()), 3);
    open();
    ASSERT_EQ(cd.play(mixer, 2, 3), 1);
    // The music takes no effect channel.
    int handle = QMDX_FindChannel(mixer, soundfindfree, nullptr);
    EXPECT_NE(handle, 0);
    // The position follows the stream: it moves into track 2 and on, never
    // back, however late the mixer runs on a busy machine.
    int t = 0, lasttrack = 2;
    uint32_t ms = 0, lastms = 0;
    bool backwards = false;
    EXPECT_TRUE(polluntil(
        [&] {
            cd.position(&t, &ms);
            backwards = backwards || t < lasttrack || (t == lasttrack && ms < lastms);
            lasttrack = t;
            lastms = ms;
            return (t == 2 && ms > 50) || t > 2;
        },
        10000, 5000));
    EXPECT_TRUE((t == 2 && ms > 50) || t == 3) << "track " << t << ", " << ms << " ms";
    EXPECT_FALSE(backwards);
    EXPECT_TRUE(polluntil([&] { return !cd.playing(); }, 10000, 20000));
    EXPECT_EQ(cd.playing(), 0);
    EXPECT_EQ(cd.currenttrack(), 4);
    Capture cap = finish();
    std::vector<float> mono = mixdown(cap);
    Span span = sounding(mono);
    ASSERT_TRUE(span.found);
    double seconds = double(span.last - span.first) / 44100.0;
    EXPECT_NEAR(seconds, 0.8, 0.05) << "the two tracks play with no gap";
    size_t tenth = 44100 / 10;
    EXPECT_NEAR(pitch(mono, 44100, span.first + tenth, span.first + 3 * tenth), 440.0, 10.0);
    EXPECT_NEAR(pitch(mono, 44100, span.first + 5 * tenth, span.first + 7 * tenth), 660.0, 15.0);
    // A half-scale tone at the listener (0.35 RMS) comes out of both sides
    // alike, each a little quieter than the whole, under the mix's headroom
    // and the music's own gain.
    for (const std::vector<float> &side : cap.channels) {
        double level = rms(side, span.first + tenth, span.last - tenth);
        EXPECT_GT(level, 0.15 * soundmixgain * soundmusicgain);
        EXPECT_LT(level, 0.4 * soundmixgain * soundmusicgain);
    }
    cd.close();
}

}  // namespace
