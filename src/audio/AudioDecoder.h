// The sound decoder: turns one Ogg Vorbis file, held whole in memory, into
// raw PCM in the mixer's format (signed 16-bit, native order, at the rate and
// channel count it was made with). Built on libavformat (a memory I/O
// context), libavcodec and libswresample. Sounds are decoded once, when they
// are loaded; playback only copies samples.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

struct AVCodecContext;
struct AVFormatContext;
struct AVIOContext;
struct SwrContext;

namespace vela {

// What the I/O callbacks read: the encoded file and a position in it.
struct MemoryReadState {
    int64_t position = 0;
    const QByteArray *data = nullptr;
};

// The I/O context's callbacks (libavformat's read_packet and seek). The read
// returns the bytes copied, or AVERROR_EOF at the end. The seek answers the
// size query (AVSEEK_SIZE) with the size and refuses the forced-seek flag
// alone; any other call moves to the absolute position `offset` and returns
// it, or refuses (-1) a position at or beyond the end or before the start.
int memoryRead(void *opaque, uint8_t *buffer, int size);
int64_t memorySeek(void *opaque, int64_t offset, int whence);

class AudioDecoder {
public:
    // Gets the text of a failure, e.g. "AudioDecoder: Multiple streams!".
    using ReportError = std::function<void(const QString &text)>;

    // `outputRate` [Hz] and `outputChannels` name the output format.
    AudioDecoder(int outputRate, int outputChannels, ReportError reportError);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    // Decodes the complete Ogg file `encoded` (which must stay alive during
    // the call). Returns the decoded samples, owned by the decoder and
    // replaced by the next call, or null when the file could not be opened
    // (the failure has been reported).
    const QByteArray *decode(const QByteArray *encoded);
    // Releases every library context and the output; safe when nothing is open.
    void reset();

    // A hostile file could expand without end: decoding stops after this
    // many samples per channel (10 minutes at 48 kHz).
    static constexpr int64_t maxOutputSamples = 600 * 48000;
    // Streams with more channels than this are refused (a surround sound
    // card has 8).
    static constexpr int maxInputChannels = 8;

private:
    bool openMemory(const QByteArray *encoded);
    bool openCodec();
    bool openResampler();
    const QByteArray *decodeAll();
    int convertFrame(const uint8_t *const *input, int inputSamples);
    bool fail(const char *text);

    const int outputRate;
    const int outputChannels;
    const ReportError reportError;
    MemoryReadState readState;
    uint8_t *ioBuffer = nullptr;                 // owned by ioContext once that exists
    QByteArray output;                           // the last decode's samples
    SwrContext *resampler = nullptr;
    // The shape of the input the resampler was opened for; frames of any
    // other shape are skipped (the decoder may change its own fields later).
    struct InputShape {
        int channels = 0;
        int sampleRate = 0;
        int sampleFormat = -1;
    } resamplerInput;
    AVFormatContext *formatContext = nullptr;
    AVCodecContext *codecContext = nullptr;
    AVIOContext *ioContext = nullptr;
};

} // namespace vela
