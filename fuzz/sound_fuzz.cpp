// Arbitrary bytes as a project sound: the decoder either refuses them with
// one of its texts or gives whole 16-bit samples within its length limit,
// and the mixer plays what it gave. The sanitizers watch every buffer of our
// side (FFmpeg itself is not instrumented).
#include "audio/SoundClass.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static vela::SystemBlock block;
    static int reports = 0;
    static vela::SoundClass mixer(block, nullptr, [](const QString &text) {
        if (!text.startsWith(QLatin1String("AudioDecoder: ")))
            std::abort();
        ++reports;
    });
    block.setU32(vela::SystemAddress::statusFlags, vela::StatusFlag::soundEnabled);

    vela::SoundRecord record;
    const int reportsBefore = reports;
    const int result = mixer.loadSound(reinterpret_cast<const char *>(data), int64_t(size), &record);
    if (result == 0 && (record.empty() || record.sampleCount() > vela::AudioDecoder::maxOutputSamples))
        std::abort();
    if (result != 0 && !record.empty())
        std::abort();
    if (reports > reportsBefore + 1)
        std::abort();   // one failure, one report
    mixer.playRecord(record, true);
    int16_t out[vela::SoundClass::maxFillSamples];
    for (int k = 0; k < 4; ++k)
        mixer.fillStep(out, vela::SoundClass::maxFillSamples);
    mixer.stopAllSounds();
    return 0;
}
