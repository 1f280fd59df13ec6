#include "audio/AudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace vela {

namespace {

constexpr int ioBufferSize = 65536;   // [bytes] the I/O context reads in blocks of this size
constexpr int bytesPerSample = 2;     // signed 16-bit

} // namespace

int memoryRead(void *opaque, uint8_t *buffer, int size)
{
    auto *state = static_cast<MemoryReadState *>(opaque);
    const int64_t remaining = state->data->size() - state->position;
    const int count = int(std::clamp<int64_t>(remaining, 0, std::max(size, 0)));
    if (count == 0)
        return AVERROR_EOF;
    std::copy_n(state->data->constData() + state->position, count, buffer);
    state->position += count;
    return count;
}

int64_t memorySeek(void *opaque, int64_t offset, int whence)
{
    auto *state = static_cast<MemoryReadState *>(opaque);
    const int64_t size = state->data->size();
    if (whence & AVSEEK_SIZE)
        return size;
    if (whence == AVSEEK_FORCE)
        return -1;
    // libavformat hands only absolute positions to this callback.
    if (offset < 0 || offset >= size)
        return -1;
    state->position = offset;
    return offset;
}

AudioDecoder::AudioDecoder(int outputRate, int outputChannels, ReportError reportError)
    : outputRate(outputRate), outputChannels(outputChannels), reportError(std::move(reportError))
{
    // Failures are reported with the decoder's own texts; the libraries'
    // log lines would only repeat them on stderr.
    av_log_set_level(AV_LOG_QUIET);
}

AudioDecoder::~AudioDecoder()
{
    reset();
}

const QByteArray *AudioDecoder::decode(const QByteArray *encoded)
{
    reset();
    return openMemory(encoded) ? decodeAll() : nullptr;
}

void AudioDecoder::reset()
{
    output.clear();
    if (ioContext) {
        av_freep(&ioContext->buffer);   // the context may have replaced ioBuffer
        avio_context_free(&ioContext);
    } else {
        av_free(ioBuffer);
    }
    ioBuffer = nullptr;
    avcodec_free_context(&codecContext);
    avformat_close_input(&formatContext);   // leaves the custom I/O context alone
    swr_free(&resampler);
    readState = MemoryReadState();
    resamplerInput = InputShape();
}

bool AudioDecoder::fail(const char *text)
{
    reportError(QString::fromLatin1(text));
    return false;
}

bool AudioDecoder::openMemory(const QByteArray *encoded)
{
    readState.position = 0;
    readState.data = encoded;
    ioBuffer = static_cast<uint8_t *>(av_malloc(ioBufferSize + AV_INPUT_BUFFER_PADDING_SIZE));
    if (ioBuffer)
        ioContext = avio_alloc_context(ioBuffer, ioBufferSize, 0, &readState, memoryRead, nullptr, memorySeek);
    if (!ioContext)
        return fail("AudioDecoder: Error allocating ioContext!");
    formatContext = avformat_alloc_context();
    if (!formatContext)
        return fail("AudioDecoder: Error allocating formatContext!");
    formatContext->pb = ioContext;
    formatContext->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Sounds are Ogg files: only the Ogg demuxer reads them. Probing would
    // hand package bytes to any demuxer, playlists among them, which open
    // further files by name. A failed open frees the format context.
    if (avformat_open_input(&formatContext, "dummy", av_find_input_format("ogg"), nullptr) < 0)
        return fail("AudioDecoder: Error opening data!");
    if (avformat_find_stream_info(formatContext, nullptr) < 0)
        return fail("AudioDecoder: No streams!");
    if (formatContext->nb_streams != 1)
        return fail("AudioDecoder: Multiple streams!");
    return openCodec() && openResampler();
}

bool AudioDecoder::openCodec()
{
    const AVCodecParameters *parameters = formatContext->streams[0]->codecpar;
    // Sounds are Vorbis: any other stream in an Ogg file has no decoder here.
    const AVCodec *codec =
        parameters->codec_id == AV_CODEC_ID_VORBIS ? avcodec_find_decoder(parameters->codec_id) : nullptr;
    if (!codec)
        return fail("AudioDecoder: Codec not found!");
    codecContext = avcodec_alloc_context3(codec);
    if (!codecContext || avcodec_parameters_to_context(codecContext, parameters) < 0
        || avcodec_open2(codecContext, codec, nullptr) < 0)
        return fail("AudioDecoder: Error opening codec!");
    // The resampler is opened for this shape; a stream that names no rate,
    // no channels or more than a sound card plays is not a sound.
    const int channels = codecContext->ch_layout.nb_channels;
    if (codecContext->sample_rate <= 0 || channels < 1 || channels > maxInputChannels
        || codecContext->sample_fmt == AV_SAMPLE_FMT_NONE)
        return fail("AudioDecoder: Error opening codec!");
    return true;
}

bool AudioDecoder::openResampler()
{
    resampler = swr_alloc();
    if (!resampler)
        return fail("AudioDecoder: Error allocating resampler!");
    AVChannelLayout inputLayout, outputLayout;
    av_channel_layout_default(&inputLayout, codecContext->ch_layout.nb_channels);
    av_channel_layout_default(&outputLayout, outputChannels);
    av_opt_set_chlayout(resampler, "in_chlayout", &inputLayout, 0);
    av_opt_set_chlayout(resampler, "out_chlayout", &outputLayout, 0);
    av_opt_set_int(resampler, "in_sample_rate", codecContext->sample_rate, 0);
    av_opt_set_int(resampler, "out_sample_rate", outputRate, 0);
    av_opt_set_sample_fmt(resampler, "in_sample_fmt", codecContext->sample_fmt, 0);
    av_opt_set_sample_fmt(resampler, "out_sample_fmt", AV_SAMPLE_FMT_S16, 0);
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    if (swr_init(resampler) < 0)
        return fail("AudioDecoder: Error opening resampler!");
    resamplerInput = {codecContext->ch_layout.nb_channels, codecContext->sample_rate, codecContext->sample_fmt};
    return true;
}

const QByteArray *AudioDecoder::decodeAll()
{
    // Decoding starts at the beginning of the data, wherever reading the
    // stream information left the position.
    av_seek_frame(formatContext, 0, 0, AVSEEK_FLAG_BACKWARD);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const auto receiveFrames = [&] {
        while (frame && avcodec_receive_frame(codecContext, frame) >= 0) {
            // A frame whose shape differs from the one the resampler was
            // opened for (a chained file, or headers that change the
            // decoder's own fields) would be read out of bounds.
            if (frame->ch_layout.nb_channels == resamplerInput.channels
                && frame->sample_rate == resamplerInput.sampleRate && frame->format == resamplerInput.sampleFormat
                && frame->extended_data)
                convertFrame(frame->extended_data, frame->nb_samples);
            av_frame_unref(frame);
        }
    };
    const int64_t outputLimit = maxOutputSamples * bytesPerSample * outputChannels;
    while (packet && frame && output.size() < outputLimit && av_read_frame(formatContext, packet) >= 0) {
        // Single bad packets are skipped: they add nothing.
        if (packet->stream_index == 0 && avcodec_send_packet(codecContext, packet) >= 0)
            receiveFrames();
        av_packet_unref(packet);
    }
    // The decoder and the resampler keep the tail of the sound until flushed.
    avcodec_send_packet(codecContext, nullptr);
    receiveFrames();
    while (output.size() < outputLimit && convertFrame(nullptr, 0) > 0) {
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return &output;
}

// Appends the resampled samples of one frame (null input: the resampler's
// buffered tail) to `output`, up to maxOutputSamples. Returns the samples
// appended.
int AudioDecoder::convertFrame(const uint8_t *const *input, int inputSamples)
{
    const int frameBytes = bytesPerSample * outputChannels;
    const int64_t held = output.size() / frameBytes;
    const int room = int(std::min<int64_t>(swr_get_out_samples(resampler, inputSamples), maxOutputSamples - held));
    if (room <= 0)
        return 0;
    const int oldSize = output.size();
    output.resize(oldSize + room * frameBytes);
    uint8_t *target = reinterpret_cast<uint8_t *>(output.data() + oldSize);
    const int written = swr_convert(resampler, &target, room, const_cast<const uint8_t **>(input), inputSamples);
    output.resize(oldSize + std::max(written, 0) * frameBytes);
    return std::max(written, 0);
}

} // namespace vela
