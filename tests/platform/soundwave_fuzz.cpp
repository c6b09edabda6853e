// libFuzzer target for the ".wav" reader: any bytes are refused or loaded,
// never read past.
#include <cstddef>
#include <cstdint>

#include "platform/soundmixer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    platform::SoundWave *wave = platform::soundwavefrommemory(data, size, "fuzz.wav");
    if (wave) {
        platform::SoundWaveInfo info;
        platform::soundwaveinfo(wave, &info);
        platform::QMDX_FreeWave(nullptr, wave);
    }
    return 0;
}
