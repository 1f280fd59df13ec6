// Decoding sounds as the start-up does (loadSound: the Ogg file decoded to
// 48 kHz mono and copied into its record):
//   - DecodeClick: the built-in click (40 ms, 48 kHz mono);
//   - DecodeTenSecondSound: a 10 s project sound (44.1 kHz stereo, a sine
//     on each channel), resampled and mixed down to mono.
// Items are sounds, so items_per_second reads as sounds per second.
#include "audio/SoundClass.h"

#include <QFile>
#include <benchmark/benchmark.h>

// Outside any namespace, as the resource macro needs.
static void initResources()
{
    Q_INIT_RESOURCE(vela);
}

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void decode(benchmark::State &state, const QByteArray &sound)
{
    vela::SystemBlock block;
    vela::SoundClass mixer(block, nullptr, [](const QString &) {});
    vela::SoundRecord record;
    if (sound.isEmpty() || mixer.loadSound(sound.constData(), sound.size(), &record) != 0) {
        state.SkipWithError("the sound does not decode");
        return;
    }
    for (auto _ : state) {
        mixer.loadSound(sound.constData(), sound.size(), &record);
        benchmark::DoNotOptimize(record.samples.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["samples"] = double(record.sampleCount());
}

void DecodeClick(benchmark::State &state)
{
    initResources();
    decode(state, readFile(QStringLiteral(":/vela/resources/click.ogg")));
}
BENCHMARK(DecodeClick)->Unit(benchmark::kMicrosecond);

void DecodeTenSecondSound(benchmark::State &state)
{
    decode(state, readFile(QStringLiteral(VELA_BENCH_SOUNDS "/ten-seconds.ogg")));
}
BENCHMARK(DecodeTenSecondSound)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
