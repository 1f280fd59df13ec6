// Measures a velarun audio capture (48 kHz mono signed 16-bit WAV) for the
// end-to-end cases: one line for the file, then one line per stretch of
// sound (10 ms blocks whose peak is above 1000), with its start and end in
// ms, its RMS rounded to 100 and its frequency rounded to 10 Hz (half the
// zero crossings after the first, over the time from the first crossing to
// the last). The rounding keeps the lines the same across decoder
// builds.
//   wavstat FILE.wav
#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr int blockSamples = rate / 100;   // 10 ms
constexpr int loudPeak = 1000;

void printStretch(const std::vector<int16_t> &pcm, size_t first, size_t last)
{
    double sum = 0;
    size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
    for (size_t i = first; i < last; ++i) {
        sum += double(pcm[i]) * pcm[i];
        if (i > first && (pcm[i - 1] < 0) != (pcm[i] < 0)) {
            firstCrossing = crossings++ ? firstCrossing : i;
            lastCrossing = i;
        }
    }
    const double seconds = double(lastCrossing - firstCrossing) / rate;
    const long rms = std::lround(std::sqrt(sum / double(last - first)) / 100) * 100;
    const long hz = crossings > 1 ? std::lround(double(crossings - 1) / 2.0 / seconds / 10) * 10 : 0;
    std::printf("sound %zu ms to %zu ms, rms %ld, %ld Hz\n", first * 1000 / rate, last * 1000 / rate, rms, hz);
}

} // namespace

int main(int argc, char *argv[])
{
    QFile file(argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (argc != 2 || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: wavstat FILE.wav\n");
        return 2;
    }
    const QByteArray wav = file.readAll();
    const auto u16 = [&](int at) { return qFromLittleEndian<uint16_t>(wav.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<uint32_t>(wav.constData() + at); };
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 8) != "WAVEfmt " || u16(20) != 1 || u16(22) != 1
        || u32(24) != rate || u16(34) != 16 || wav.mid(36, 4) != "data" || u32(40) != uint32_t(wav.size() - 44)
        || u32(4) != uint32_t(wav.size() - 8)) {
        std::printf("%s: not a complete 48 kHz mono 16-bit WAV\n", argv[1]);
        return 1;
    }
    std::vector<int16_t> pcm(size_t(wav.size() - 44) / 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = qFromLittleEndian<int16_t>(wav.constData() + 44 + 2 * i);
    std::printf("%s: %zu ms\n", argv[1], pcm.size() * 1000 / rate);
    size_t start = 0;
    bool loud = false;
    for (size_t block = 0; block * blockSamples <= pcm.size(); ++block) {
        const size_t from = block * blockSamples, to = std::min(pcm.size(), from + blockSamples);
        int peak = 0;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, std::abs(int(pcm[i])));
        const bool blockLoud = peak > loudPeak;
        if (blockLoud && !loud)
            start = from;
        if (!blockLoud && loud)
            printStretch(pcm, start, from);
        loud = blockLoud;
    }
    return 0;
}
