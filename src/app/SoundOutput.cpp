#include "SoundOutput.h"

#include "audio/SoundClass.h"

#include <QAudioFormat>
#include <algorithm>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#else
#include <QAudioOutput>
#endif

namespace vela {

SoundOutput::SoundOutput(SoundClass *mixer, std::function<void(const QString &)> warn,
                         std::optional<AudioDevice> device, QObject *parent)
    : QObject(parent), mixer(mixer), warn(std::move(warn)), device(std::move(device)), mixBuffer(new int16_t[bufferBytes / 2])
{
    // Play calls come from the worker thread; the output lives on this one.
    mixer->setWakeUp([this] { QMetaObject::invokeMethod(this, "s_wakeUp", Qt::QueuedConnection); });
}

SoundOutput::~SoundOutput()
{
    mixer->setWakeUp(nullptr);
    if (audioOutput)
        audioOutput->stop();
}

QAudio::State SoundOutput::state() const
{
    return audioOutput ? audioOutput->state() : QAudio::StoppedState;
}

// The one place where the two Qt versions differ: the format's fields, the
// default device, and the refill clock (Qt 5's output sends notify() every
// notifyIntervalMs of played audio; Qt 6's sink has no such signal, so a timer
// of the same interval runs while the sink is not stopped).
void SoundOutput::createOutput()
{
    QAudioFormat format;
    format.setSampleRate(SoundClass::sampleRate);
    format.setChannelCount(1);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    format.setSampleFormat(QAudioFormat::Int16);   // host byte order, as the mixer writes it
    const AudioDevice target = device ? *device : QMediaDevices::defaultAudioOutput();
#else
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    const AudioDevice target = device ? *device : QAudioDeviceInfo::defaultOutputDevice();
#endif
    // Made first, so that this is the only attempt of the run; the warning
    // follows from the event loop.
    audioOutput = new AudioSink(target, format, this);
    audioOutput->setBufferSize(bufferBytes);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    auto *refill = new QTimer(audioOutput);
    refill->setInterval(notifyIntervalMs);
    connect(refill, &QTimer::timeout, this, &SoundOutput::s_writeData);
    connect(audioOutput, &AudioSink::stateChanged, refill, [refill](QAudio::State state) {
        if (state == QAudio::StoppedState)
            refill->stop();
        else if (!refill->isActive())
            refill->start();
    });
#else
    audioOutput->setNotifyInterval(notifyIntervalMs);
    connect(audioOutput, SIGNAL(notify()), this, SLOT(s_writeData()));
#endif
    connect(audioOutput, SIGNAL(stateChanged(QAudio::State)), this, SLOT(s_stateChanged(QAudio::State)));
    if (!target.isFormatSupported(format))
        QMetaObject::invokeMethod(this, "s_warnUnsupported", Qt::QueuedConnection);
}

void SoundOutput::s_warnUnsupported()
{
    warn(QStringLiteral("Audio output not supported!"));
}

void SoundOutput::s_wakeUp()
{
    if (!audioOutput)
        createOutput();
    if (!outputDevice)
        outputDevice = audioOutput->start();
    s_writeData();
}

void SoundOutput::s_writeData()
{
    if (!outputDevice)
        return;
    const int room = std::min(int(audioOutput->bytesFree() / 2), SoundClass::maxFillSamples);
    const int mixed = mixer->fillStep(mixBuffer.get(), room);
    if (mixed > 0)
        outputDevice->write(reinterpret_cast<const char *>(mixBuffer.get()), mixed * 2);
}

// An output that has run dry stops once no voice is left; with voices left
// (a late refill) it gets more at once.
void SoundOutput::s_stateChanged(QAudio::State state)
{
    if (state != QAudio::IdleState || !outputDevice)
        return;
    if (mixer->activeVoices() == 0) {
        outputDevice = nullptr;
        audioOutput->stop();
    } else {
        s_writeData();
    }
}

} // namespace vela
