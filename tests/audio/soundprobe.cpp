// The real-output test's two halves (sound_output.sh runs them around a
// sound server and a recorder):
//   soundprobe play HZ MS   plays a tone through the desktop player's audio
//                           output (SoundOutput on the mixer) and exits once
//                           the output has stopped again (status 1 if it
//                           does not within 10 s)
//   soundprobe measure FILE HZ MS
//                           measures a recording (48 kHz mono s16le): the
//                           RMS and the frequency of the loud part, trimmed
//                           by 50 ms at each end; status 1 when they are
//                           off or the tone is too long, or shorter than
//                           half of MS (the null sink's monitor starts
//                           recording a few hundred ms late)
//   soundprobe player       a measurement, not a test: the whole desktop
//                           player with its built-in package (about dialog
//                           closed at once) prints its own CPU time (user +
//                           system, whole process) over 10 s idle, over a
//                           10 s tone, and over 10 s from 5 s after the
//                           tone ended (run it under Xvfb and a sound server)
#include "SoundOutput.h"
#include "VELAPlayClass.h"
#include "audio/SoundClass.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int play(uint32_t hz, uint32_t ms)
{
    vela::SystemBlock block;
    vela::SoundClass mixer(block, nullptr, [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    vela::SoundOutput output(&mixer, [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    bool started = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        started = started || output.state() == QAudio::ActiveState;
        if (started && output.state() == QAudio::StoppedState)
            QCoreApplication::exit(0);
    });
    poll.start(10);
    QTimer::singleShot(int(ms) + 10000, [] { QCoreApplication::exit(1); });
    mixer.playTone(hz, ms);
    const int status = QCoreApplication::exec();
    std::printf("output %s\n", status == 0 ? "stopped after the tone" : "did not stop");
    return status;
}

int measure(const char *path, double hz, double ms)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 77;
    const QByteArray raw = file.readAll();
    std::vector<int16_t> pcm(size_t(raw.size() / 2));
    std::memcpy(pcm.data(), raw.constData(), pcm.size() * 2);
    // The loud part, wherever the server's start-up delay put it.
    size_t first = 0, last = pcm.size();
    while (first < pcm.size() && std::abs(pcm[first]) < 2000)
        ++first;
    while (last > first && std::abs(pcm[last - 1]) < 2000)
        --last;
    const size_t trim = 48000 / 20;
    if (last < first + 3 * trim) {
        std::printf("no tone in the recording (%zu samples)\n", pcm.size());
        return 1;
    }
    first += trim, last -= trim;
    double sum = 0;
    int crossings = 0;
    for (size_t i = first; i < last; ++i) {
        sum += double(pcm[i]) * pcm[i];
        crossings += i > first && (pcm[i - 1] < 0) != (pcm[i] < 0);
    }
    const double seconds = double(last - first) / 48000;
    const double rms = std::sqrt(sum / double(last - first)), frequency = crossings / 2.0 / seconds;
    const double loudMs = seconds * 1000 + 100;
    std::printf("tone of %.0f ms: rms %.0f, frequency %.1f Hz\n", loudMs, rms, frequency);
    const double expectedRms = 24000 / std::sqrt(2.0);
    const bool ok = std::abs(rms - expectedRms) < 0.1 * expectedRms && std::abs(frequency - hz) < 0.02 * hz
        && loudMs > 0.5 * ms && loudMs < 1.1 * ms;   // the recorder starts late
    return ok ? 0 : 1;
}

// User + system CPU time of the whole process [s] (fields 14 and 15 of
// /proc/self/stat, 100 ticks per second).
double processCpuSeconds()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(')').value(1).split(' ');
    return (fields.value(12).toDouble() + fields.value(13).toDouble()) / 100;
}

int player()
{
    vela::VELAPlayClass window;
    QTimer closeAbout;
    QObject::connect(&closeAbout, &QTimer::timeout, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    closeAbout.start(200);
    window.start();
    closeAbout.stop();
    if (!window.project || !window.project->running())
        return 1;
    const auto measure = [](const char *phase, int delayMs) {
        QTimer::singleShot(delayMs, [phase] {
            static double last = 0;
            const double now = processCpuSeconds();
            if (phase[0])
                std::printf("%s: %.2f s CPU in 10 s (%.1f %% of one core)\n", phase, now - last, (now - last) * 10);
            std::fflush(stdout);
            last = now;
        });
    };
    // 3 s to settle, 10 s idle, a 10 s tone, 5 s after it, 10 s measured.
    measure("", 3000);
    measure("idle before a sound", 13000);
    QTimer::singleShot(13000, [&] { window.project->sound().playTone(440, 10000); });
    measure("while a tone plays", 23000);
    measure("", 28000);
    measure("from 5 s after the tone ended", 38000);
    QTimer::singleShot(38100, [] { QApplication::quit(); });
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(vela);
    if (argc == 2 && QByteArray(argv[1]) == "player") {
        QApplication app(argc, argv);
        return player();
    }
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "play")
        return play(uint32_t(std::atol(argv[2])), uint32_t(std::atol(argv[3])));
    if (argc == 5 && QByteArray(argv[1]) == "measure")
        return measure(argv[2], std::atof(argv[3]), std::atof(argv[4]));
    std::fprintf(stderr, "usage: soundprobe play HZ MS | measure FILE HZ MS | player\n");
    return 2;
}
