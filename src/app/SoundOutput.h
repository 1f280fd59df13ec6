// The desktop player's audio output: feeds the mixer's stream to the default
// audio device through a Qt audio output in push mode (48 kHz, mono, signed
// 16-bit). The output exists only while sound plays: the first sound creates
// it, every 25 ms of played audio it is refilled from the mixer's fill step, and once the last voice has ended and the output has run dry it is
// stopped; the next sound starts it again. So nothing runs for sound while
// no sound plays.
#pragma once

#include <QAudio>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QAudioDevice>
#include <QAudioSink>
#else
#include <QAudioDeviceInfo>
#include <QAudioOutput>
#endif

class QIODevice;

namespace vela {

// Qt 6 renamed the push-mode output and the device description; the rest of
// the player and its tests use these two names.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using AudioDevice = QAudioDevice;
using AudioSink = QAudioSink;
#else
using AudioDevice = QAudioDeviceInfo;
using AudioSink = QAudioOutput;
#endif

class SoundClass;

class SoundOutput : public QObject {
    Q_OBJECT

public:
    static constexpr int bufferBytes = 16384;
    static constexpr int notifyIntervalMs = 25;

    // `mixer` outlives this object; `warn` shows "Audio output not
    // supported!" when the device cannot take the format (the output is
    // used anyway). It is called once, from the event loop, never inside a
    // wake-up: a modal box there would let the sounds queued meanwhile wake
    // the output again. Without `device` the output goes to the default
    // device of the moment the first sound plays.
    SoundOutput(SoundClass *mixer, std::function<void(const QString &text)> warn,
                std::optional<AudioDevice> device = std::nullopt, QObject *parent = nullptr);
    ~SoundOutput() override;

    // The output's state; StoppedState also before the first sound.
    QAudio::State state() const;

public slots:
    // A voice has started (posted from the playing thread): starts a
    // stopped output and fills it at once, since an idle output sends no
    // notify().
    void s_wakeUp();
    // The fill step: as many samples as the output can take now.
    void s_writeData();
    void s_stateChanged(QAudio::State state);

private slots:
    void s_warnUnsupported();

private:
    void createOutput();

    SoundClass *const mixer;
    const std::function<void(const QString &)> warn;
    const std::optional<AudioDevice> device;
    AudioSink *audioOutput = nullptr;     // a child, from the first sound on
    QIODevice *outputDevice = nullptr;     // the push device while the output runs
    std::unique_ptr<int16_t[]> mixBuffer;
};

} // namespace vela
