#include "audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <cstdio>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

using vela::AudioDecoder;

namespace {

QByteArray testSound(const char *name)
{
    QFile file(QStringLiteral(VELA_TEST_SOUNDS "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Ogg pages of a file (header: 27 bytes, the last of them the segment
// count, then the segment sizes, then the body).
QList<QByteArray> oggPages(const QByteArray &file)
{
    QList<QByteArray> pages;
    for (int at = 0; at + 27 <= file.size();) {
        const int segments = uint8_t(file[at + 26]);
        int length = 27 + segments;
        for (int k = 0; k < segments && at + 27 + k < file.size(); ++k)
            length += uint8_t(file[at + 27 + k]);
        pages << file.mid(at, length);
        at += length;
    }
    return pages;
}

// Two single-stream files grouped into one file of two streams played
// together: both first pages, then the rest of each.
QByteArray groupedStreams(const QByteArray &first, const QByteArray &second)
{
    const QList<QByteArray> a = oggPages(first), b = oggPages(second);
    QByteArray grouped = a.value(0) + b.value(0);
    for (int k = 1; k < a.size(); ++k)
        grouped += a[k];
    for (int k = 1; k < b.size(); ++k)
        grouped += b[k];
    return grouped;
}

struct DecoderFixture : ::testing::Test {
    QStringList errors;
    AudioDecoder decoder{48000, 1, [this](const QString &text) { errors << text; }};
};

TEST_F(DecoderFixture, OneSecondOfStereoAt44kGivesAbout48000MonoSamples)
{
    const QByteArray encoded = testSound("stereo44k.ogg");
    ASSERT_FALSE(encoded.isEmpty());
    const QByteArray *decoded = decoder.decode(&encoded);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(errors.isEmpty());
    // Vorbis trims its first samples; the flushed tail must be there.
    const int samples = decoded->size() / 2;
    EXPECT_LE(samples, 48000 + 10);
    EXPECT_GE(samples, 48000 - 1200);
    // A 440 Hz sine at half scale, mixed down to one channel.
    const auto *pcm = reinterpret_cast<const int16_t *>(decoded->constData());
    int peak = 0, crossings = 0;
    for (int i = 1; i < samples; ++i) {
        peak = std::max(peak, std::abs(int(pcm[i])));
        crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
    }
    EXPECT_NEAR(peak, 16384, 2000);
    EXPECT_NEAR(crossings, 880, 20);
}

TEST_F(DecoderFixture, EachDecodeReplacesTheLastOutput)
{
    const QByteArray encoded = testSound("stereo44k.ogg");
    const QByteArray first = *decoder.decode(&encoded);
    const QByteArray *second = decoder.decode(&encoded);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, first);
}

TEST_F(DecoderFixture, FailuresAreReportedWithTheirTexts)
{
    const struct {
        QByteArray encoded;
        const char *text;
    } cases[] = {
        {groupedStreams(testSound("stereo44k.ogg"), testSound("second.ogg")), "AudioDecoder: Multiple streams!"},
        {QByteArray(5000, 'x'), "AudioDecoder: Error opening data!"},
        {QByteArray(), "AudioDecoder: Error opening data!"},
        // Only Ogg is read: another container FFmpeg knows, or a playlist
        // that would open further files by name, is refused.
        {testSound("stereo44k.wav"), "AudioDecoder: Error opening data!"},
        {QByteArray("#EXTM3U\n#EXTINF:1,\nstereo44k.ogg\n"), "AudioDecoder: Error opening data!"},
        // A truncated file: the container probes as Ogg but the stream is cut
        // before its set-up headers.
        {testSound("stereo44k.ogg").left(60), nullptr},
    };
    for (const auto &c : cases) {
        errors.clear();
        const QByteArray *decoded = decoder.decode(&c.encoded);
        if (c.text) {
            EXPECT_EQ(decoded, nullptr) << c.text;
            EXPECT_EQ(errors.join(QLatin1Char('|')).toStdString(), c.text);
        } else {
            EXPECT_TRUE(decoded == nullptr || decoded->isEmpty());
        }
    }
}

// Files the fuzz target found crashing the resampler: bytes that probed as
// another container, and a stream whose frames changed shape after the
// resampler was opened. Each is refused or gives whole samples.
TEST_F(DecoderFixture, FilesThatCrashedTheResampler)
{
    for (const char *name : {"sound_not_ogg", "sound_shape_change"}) {
        QFile file(QStringLiteral(VELA_FUZZ_SEEDS "/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray encoded = file.readAll();
        const QByteArray *decoded = decoder.decode(&encoded);
        EXPECT_TRUE(decoded == nullptr || decoded->size() % 2 == 0) << name;
    }
}

TEST_F(DecoderFixture, AGoodFileDecodesAfterAFailedOne)
{
    const QByteArray garbage(100, '\x4f'), encoded = testSound("stereo44k.ogg");
    EXPECT_EQ(decoder.decode(&garbage), nullptr);
    const QByteArray *decoded = decoder.decode(&encoded);
    ASSERT_NE(decoded, nullptr);
    EXPECT_GT(decoded->size(), 90000);
}

TEST(MemoryIo, SeekAnswersTheSizeAndRefusesTheEnd)
{
    const QByteArray data(1000, 'a');
    vela::MemoryReadState state{0, &data};
    EXPECT_EQ(vela::memorySeek(&state, 0, AVSEEK_SIZE), 1000);
    EXPECT_EQ(vela::memorySeek(&state, 999, SEEK_SET), 999);
    EXPECT_EQ(state.position, 999);
    EXPECT_EQ(vela::memorySeek(&state, 1000, SEEK_SET), -1);
    EXPECT_EQ(vela::memorySeek(&state, 5000, SEEK_SET), -1);
    EXPECT_EQ(vela::memorySeek(&state, -1, SEEK_SET), -1);
    EXPECT_EQ(state.position, 999);   // a refused seek leaves the position
    EXPECT_EQ(vela::memorySeek(&state, 0, AVSEEK_FORCE), -1);
}

TEST(MemoryIo, ReadCopiesUpToTheEndThenReportsTheEnd)
{
    const QByteArray data("abcdefgh");
    vela::MemoryReadState state{5, &data};
    uint8_t buffer[16] = {};
    EXPECT_EQ(vela::memoryRead(&state, buffer, 16), 3);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 3), QByteArray("fgh"));
    EXPECT_EQ(vela::memoryRead(&state, buffer, 16), AVERROR_EOF);
    state.position = 0;
    EXPECT_EQ(vela::memoryRead(&state, buffer, 2), 2);
    EXPECT_EQ(state.position, 2);
}

} // namespace
