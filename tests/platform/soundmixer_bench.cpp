// Timings of the sound mixer's per-frame paths and of the wave reader, on
// OpenAL Soft's null output (it mixes but writes nowhere). Run by hand.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/soundmixer.h"
#include "soundtestutil.h"

using namespace platform;

namespace {

SoundMixer *startmixer() {
    SoundMixerConfig c = {};
    c.size = soundconfigsize;
    c.flags = soundprimarybuffer;
    c.channels = soundmaxchannels;
    SoundMixer *mixer = QMDX_InitEx(&c);
    QMDX_Activate(mixer, 1);
    QMDX_OpenChannel(mixer, 0, soundopenall);
    return mixer;
}

// A 1-second 16-bit mono effect, the common size of the game's waves.
std::vector<uint8_t> effectbytes() { return soundtest::tonewave({1, 16, 22050, 441.0, 1.0, 0.5}); }

void BM_WaveFromMemory(benchmark::State &state) {
    std::vector<uint8_t> bytes = effectbytes();
    for (auto _ : state) {
        SoundWave *w = soundwavefrommemory(bytes.data(), bytes.size(), "bench.wav");
        benchmark::DoNotOptimize(w);
        QMDX_FreeWave(nullptr, w);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_WaveFromMemory);

// What the player step does each frame for 62 pilots' engine sounds: ask
// whether the channel still plays and, if so, move its source. 24 of the
// handles play; the rest are stale.
void BM_EngineSoundsPerFrame(benchmark::State &state) {
    SoundMixer *mixer = startmixer();
    if (!mixer) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> bytes = effectbytes();
    SoundWave *w = soundwavefrommemory(bytes.data(), bytes.size(), "engine.wav");
    std::vector<int> handles;
    for (int i = 0; i < 62; i++) {
        int h = QMDX_FindChannel(mixer, soundfindlru, nullptr);
        QMDX_PlayEx(mixer, h, soundplaypositioned, w, -1, nullptr);
        handles.push_back(h);
    }
    float pos[3] = {1.0f, 2.0f, 3.0f};
    for (auto _ : state) {
        for (int h : handles) {
            if (!QMDX_IsChannelDone(mixer, h)) QMDX_SetSourcePosition(mixer, h, soundsetnow, pos);
        }
        pos[0] += 0.01f;
    }
    QMDX_FreeWave(mixer, w);
    soundmixerclose(mixer);
}
BENCHMARK(BM_EngineSoundsPerFrame);

// One positioned effect, as the sound effects play it: listener, channel,
// mapping, position, play.
void BM_PositionedPlay(benchmark::State &state) {
    SoundMixer *mixer = startmixer();
    if (!mixer) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> bytes = effectbytes();
    SoundWave *w = soundwavefrommemory(bytes.data(), bytes.size(), "shell.wav");
    const SoundDistanceMap map = {sounddistancemapsize, 10.0f, 150.0f, 1.0f};
    const float origin[3] = {0, 0, 0}, fwd[3] = {0, 0, -1}, up[3] = {0, 1, 0}, at[3] = {5, 0, 0};
    for (auto _ : state) {
        QMDX_SetListenerOrientation(mixer, fwd, up, 0);
        QMDX_SetListenerPosition(mixer, origin, 0);
        QMDX_SetListenerVelocity(mixer, origin, 0);
        int h = QMDX_FindChannel(mixer, soundfindlru, nullptr);
        QMDX_SetDistanceMapping(mixer, h, soundsetnow | soundsetnext, &map);
        QMDX_SetSourcePosition(mixer, h, soundsetnow | soundsetnext, at);
        QMDX_PlayEx(mixer, h, soundplaypositioned, w, 0, nullptr);
    }
    QMDX_FreeWave(mixer, w);
    soundmixerclose(mixer);
}
BENCHMARK(BM_PositionedPlay);

}  // namespace

int main(int argc, char **argv) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
