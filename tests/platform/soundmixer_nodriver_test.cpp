// The sound mixer where no audio device can be opened, as on a machine (or a
// CI runner) without sound: it says so once and every call does nothing.
// Its own program, because OpenAL Soft reads its driver list once per process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "platform/soundmixer.h"
#include "soundtestutil.h"

using namespace platform;
using namespace soundtest;

namespace {

std::vector<std::string> lines;
void collect(const char *line) { lines.push_back(line); }

SoundMixerConfig startconfig() {
    SoundMixerConfig c = {};
    c.size = soundconfigsize;
    c.flags = soundprimarybuffer;
    c.channels = soundmaxchannels;
    return c;
}

TEST(SoundMixerNoDevice, LogsOnceAndRunsSilent) {
    lines.clear();
    soundmixersetlog(collect);
    SoundMixerConfig c = startconfig();
    SoundMixer *mixer = QMDX_InitEx(&c);
    EXPECT_EQ(mixer, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no audio device"), std::string::npos) << lines[0];

    // The client's start-up and play sequence, none of it checked by the
    // caller, on the missing mixer.
    const float v[3] = {1.0f, 2.0f, 3.0f};
    const SoundDistanceMap map = {sounddistancemapsize, 20.0f, 200.0f, 1.0f};
    EXPECT_EQ(QMDX_Activate(mixer, 1), 0);
    EXPECT_EQ(QMDX_OpenChannel(mixer, 0, soundopenall), 0);
    int h = QMDX_FindChannel(mixer, soundfindlru, nullptr);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(QMDX_SetVolume(mixer, h, soundsetall, 32767), 0);
    EXPECT_EQ(QMDX_SetDistanceMapping(mixer, h, soundsetall, &map), 0);
    EXPECT_EQ(QMDX_SetListenerPosition(mixer, v, 0), 0);
    EXPECT_EQ(QMDX_SetListenerOrientation(mixer, v, v, 0), 0);
    EXPECT_EQ(QMDX_SetListenerVelocity(mixer, v, 0), 0);
    EXPECT_EQ(QMDX_SetSourcePosition(mixer, h, soundsetnow | soundsetnext, v), 0);
    EXPECT_EQ(QMDX_SetFrequency(mixer, h, soundsetnow, 11025), 0);
    EXPECT_EQ(soundchannelonlistener(mixer, h), 0);

    // Waves still load (they need no device) and are released.
    std::vector<uint8_t> bytes = tonewave({1, 16, 22050, 441.0, 0.05, 0.5});
    SoundWave *w = soundwavefrommemory(bytes.data(), bytes.size(), "tone.wav");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QMDX_PlayEx(mixer, h, soundplaypositioned, w, 0, nullptr), 0);
    EXPECT_EQ(QMDX_PlayEx(mixer, 1 << 5 | 1, soundplayatlistener, w, -1, nullptr), 0);
    EXPECT_EQ(QMDX_IsChannelDone(mixer, h), 1) << "the engine sound logic sees a finished sound";
    EXPECT_EQ(QMDX_StopChannel(mixer, h, 0), 0);
    EXPECT_EQ(QMDX_FreeWave(mixer, w), 1);
    soundmixerclose(mixer);
    EXPECT_EQ(lines.size(), 1u) << "nothing more is logged by the silent calls";
    soundmixersetlog(nullptr);
}

TEST(SoundMixerNoDevice, TheDefaultLogPrintsNothing) {
    soundmixersetlog(nullptr);
    SoundMixerConfig c = startconfig();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SoundMixer *mixer = QMDX_InitEx(&c);
    EXPECT_EQ(soundwavefrommemory("RIFF", 4, "bad.wav"), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mixer, nullptr);
    EXPECT_EQ(out, "");
    // OpenAL Soft itself may warn on stderr about the unknown driver; none of
    // our own lines may appear.
    EXPECT_EQ(err.find("sound:"), std::string::npos) << err;
}

}  // namespace

int main(int argc, char **argv) {
    // No driver by that name exists, so no device opens, whatever the
    // machine has; set before the first OpenAL call of the process.
    setenv("ALSOFT_DRIVERS", "zorna-no-such-driver", 1);
    unsetenv("ALSOFT_CONF");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
