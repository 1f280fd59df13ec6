#include "SoundOutput.h"

#include "audio/SoundClass.h"

#include <QAudioFormat>
#include <QAudioOutput>
#include <algorithm>

namespace vela {

SoundOutput::SoundOutput(SoundClass *mixer, std::function<void(const QString &)> warn,
                         std::optional<QAudioDeviceInfo> device, QObject *parent)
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

void SoundOutput::createOutput()
{
    QAudioFormat format;
    format.setSampleRate(SoundClass::sampleRate);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    const QAudioDeviceInfo target = device ? *device : QAudioDeviceInfo::defaultOutputDevice();
    // Made first, so that this is the only attempt of the run; the warning
    // follows from the event loop.
    audioOutput = new QAudioOutput(target, format, this);
    audioOutput->setBufferSize(bufferBytes);
    audioOutput->setNotifyInterval(notifyIntervalMs);
    connect(audioOutput, SIGNAL(notify()), this, SLOT(s_writeData()));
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
    const int room = std::min(audioOutput->bytesFree() / 2, SoundClass::maxFillSamples);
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
