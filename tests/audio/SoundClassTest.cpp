/*
 * Drives the mixer without an audio device: the tests start voices and then pull the mixed samples
 * themselves through fillStep, as an output would. Voices start from tones, stored slots, records
 * or encoded bytes, and the blocks pulled show their level, length and end. The fixture's system
 * block carries state both ways: its soundEnabled bit gates stored sounds, and its soundActive bit
 * reports tracked ones. That second bit is cleared in two steps, first a fill step that finds no
 * voice, then mirrorSoundActive. Loading is checked by return codes, reported texts and what plays
 * afterwards.
 */
#include "audio/SoundClass.h"
#include "PanelRun.h"
#include "TraceRecorder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <cmath>
#include <vector>

using vela::SoundClass;
using vela::SoundRecord;
namespace StatusFlag = vela::StatusFlag;
namespace SystemAddress = vela::SystemAddress;

namespace {

// An unreadable file gives empty bytes, so it shows up as a failed load in the calling test.
QByteArray testSound(const char *name)
{
    QFile file(QStringLiteral(VELA_TEST_SOUNDS "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A flat level lets the mixing arithmetic be read straight off the output samples.
SoundRecord constantSound(int16_t level, uint32_t count)
{
    SoundRecord record;
    record.samples.assign(count, level);
    return record;
}

// The mixer takes the block, the trace and the error list in its initializer, so `sound` has to
// stay declared after them. The constructor body then sets the enabled bit, without which records
// and stored sounds would not start.
struct MixerFixture : ::testing::Test {
    MixerFixture() { setEnabled(true); }

    void setEnabled(bool on)
    {
        const uint32_t flags = block.u32(SystemAddress::statusFlags);
        block.setU32(SystemAddress::statusFlags,
                     on ? flags | StatusFlag::soundEnabled : flags & ~StatusFlag::soundEnabled);
    }
    bool soundActive() const { return block.u32(SystemAddress::statusFlags) & StatusFlag::soundActive; }
    std::vector<int16_t> fill(int count)
    {
        // The buffer starts at -1, so a sample the mixer failed to write cannot pass for silence.
        // It is then cut to the count fillStep returned, which makes an idle mixer give an empty
        // vector.
        std::vector<int16_t> out(size_t(count), int16_t(-1));
        out.resize(size_t(sound.fillStep(out.data(), count)));
        return out;
    }
    // Pulls `count` samples in blocks as large as the mixer takes.
    void drain(uint32_t count)
    {
        std::vector<int16_t> out(SoundClass::maxFillSamples);
        while (count > 0) {
            const int step = int(std::min<uint32_t>(count, SoundClass::maxFillSamples));
            // A full step is expected even when the voice ends inside it, but a voice must be
            // playing when the step begins. A failed ASSERT leaves only this helper; the calling
            // test goes on.
            ASSERT_EQ(sound.fillStep(out.data(), step), step);
            count -= uint32_t(step);
        }
    }

    vela::SystemBlock block;
    vela::TraceRecorder trace{vela::TraceKind::sounds};
    QStringList errors;
    SoundClass sound{block, &trace, [this](const QString &text) { errors << text; }};
};

TEST_F(MixerFixture, ToneLengthsKeepTheMinimumAndWrapIn32Bits)
{
    // The length is ms x 48000 / 1000, with the product kept to 32 bits. 200 ms would be 9600
    // samples, below the minimum of 256 x 48 = 12288. For 0xFFFFFFFF the product wraps to 2^32 -
    // 48000 = 4294919296, which divided by 1000 gives 4294919.
    const struct {
        uint32_t frequency, ms, samples;
    } cases[] = {
        {1000, 200, 12288},          // shorter than 256 ms: 256 ms
        {1000, 0, 12288},
        {1000, 1000, 48000},
        {440, 0xFFFFFFFF, 4294919},  // 0xFFFFFFFF x 48000 mod 2^32, / 1000: about 89.5 s
    };
    for (const auto &c : cases) {
        sound.playTone(c.frequency, c.ms);
        // Stopping one sample short pins the exact length: the voice still counts with one sample
        // left and is freed by the step that hands out the last. That also leaves the mixer empty
        // for the next case.
        drain(c.samples - 1);
        EXPECT_EQ(sound.activeVoices(), 1) << c.ms;
        drain(1);
        EXPECT_EQ(sound.activeVoices(), 0) << c.ms;
    }
}

TEST_F(MixerFixture, ATonesSamplesFollowTheSineWithItsPeriod)
{
    sound.playTone(1000, 200);
    // The 12288 samples are pulled as 8192 + 4096, so the sine must also continue unbroken across
    // a block boundary.
    std::vector<int16_t> out = fill(8192);
    const std::vector<int16_t> rest = fill(4096);
    out.insert(out.end(), rest.begin(), rest.end());
    ASSERT_EQ(out.size(), 12288u);
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[12], 24000, 1);      // a quarter of the 48-sample period
    EXPECT_NEAR(out[36], -24000, 1);
    // The stride of 7 shares no factor with 48, so the comparison visits all phases of the period.
    // At its steepest the sine moves about 3140 per sample, so a tolerance of 60 allows a drift of
    // roughly a fiftieth of a sample.
    for (size_t j = 0; j + 48 < out.size(); j += 7)
        EXPECT_NEAR(out[j], out[j + 48], 60) << j;
}

// The error beep, sample for sample: 24000 sin(2j pi / P) with P = 48000 /
// 1000 samples, in single precision, with the panel's pi: the float
// 0x40490ED3 (the literal 3.14153f rounds to 0x40490ED4).
TEST_F(MixerFixture, TheErrorBeepFollowsThePanelsFormulaSampleForSample)
{
    sound.playTone(1000, 200);
    std::vector<int16_t> out = fill(8192);
    const std::vector<int16_t> rest = fill(4096);
    out.insert(out.end(), rest.begin(), rest.end());
    ASSERT_EQ(out.size(), 12288u);   // the minimum of 256 ms
    const float pi = vela::floatFromBits(0x40490ED3);
    const float period = float(48000 / 1000);
    int differ = 0;
    size_t first = 0;
    for (size_t j = 0; j < out.size(); ++j) {
        // The order of operations matters for an exact match: 2j is formed as an integer,
        // multiplied by pi and only then divided, all in float. The cast to int16_t drops the
        // fraction towards zero instead of rounding.
        const int16_t expected = int16_t(24000.0f * std::sin(float(2 * j) * pi / period));   // sinf
        if (out[j] != expected && differ++ == 0)
            first = j;
    }
    EXPECT_EQ(differ, 0) << "first at sample " << first;
}

TEST_F(MixerFixture, TheMixIsTheAverageOfThePlayingVoices)
{
    // The divisor is the number of voices, not of audible ones: (3000 + 3000) / 2 = 3000, then
    // (3000 + 3000 + 0) / 3 = 2000.
    const SoundRecord loud = constantSound(3000, 1000), silent = constantSound(0, 1000);
    sound.playRecord(loud, false);
    sound.playRecord(loud, false);
    EXPECT_EQ(fill(100), std::vector<int16_t>(100, 3000));   // two equal sounds: the level of one
    sound.playRecord(silent, false);
    EXPECT_EQ(fill(100), std::vector<int16_t>(100, 2000));   // a third sound: one third each
}

TEST_F(MixerFixture, AVoiceThatEndsInsideABlockLeavesSilenceAfterIt)
{
    // Samples 0 to 49 are (1200 + 1200) / 2 = 1200, 50 to 99 are 1200 / 2 = 600, and the rest are
    // zeros written by the mixer. Both records are temporaries gone before the fill, so playRecord
    // must keep its own hold on the samples.
    sound.playRecord(constantSound(1200, 50), false);
    sound.playRecord(constantSound(1200, 100), false);
    const std::vector<int16_t> out = fill(200);
    ASSERT_EQ(out.size(), 200u);
    EXPECT_EQ(out[49], 1200);
    EXPECT_EQ(out[50], 600);   // still divided by the two voices that started the block
    EXPECT_EQ(out[100], 0);
    EXPECT_EQ(sound.activeVoices(), 0);
}

TEST_F(MixerFixture, ANinthSoundIsDroppedWithoutCuttingTheOthers)
{
    for (int k = 0; k < SoundClass::voiceCount; ++k)
        sound.playRecord(constantSound(800, 500), false);
    // Were this loud record mixed in, the average would rise to (8 x 800 + 16000) / 9, about 2489,
    // instead of staying at 800.
    sound.playRecord(constantSound(16000, 500), false);
    sound.playTone(1000, 200);
    EXPECT_EQ(sound.activeVoices(), 8);
    EXPECT_EQ(fill(500), std::vector<int16_t>(500, 800));
}

TEST_F(MixerFixture, SoundEnabledSilencesStoredSoundsButNotTones)
{
    const QByteArray click = testSound("stereo44k.ogg");
    ASSERT_EQ(sound.loadSound(click.constData(), click.size(), SoundClass::clickSlot), 0);
    // The bit is looked at when a sound starts. A refused tracked record must not raise
    // soundActive either.
    setEnabled(false);
    sound.playSound(-1);
    sound.playRecord(constantSound(100, 100), true);
    EXPECT_EQ(sound.activeVoices(), 0);
    EXPECT_FALSE(soundActive());
    sound.playTone(1000, 200);
    EXPECT_EQ(sound.activeVoices(), 1);
    setEnabled(true);
    sound.playSound(-1);
    EXPECT_EQ(sound.activeVoices(), 2);
}

// The status word shows soundActive from the start of a tracked sound; the
// fill step that finds no voice left clears the mixer's flag, not the word
// (it runs on the output's thread), and the worker's next mirror clears it.
TEST_F(MixerFixture, SoundActiveClearsAtTheMirrorAfterTheFirstFillWithNoVoiceLeft)
{
    sound.playRecord(constantSound(100, 300), true);
    EXPECT_TRUE(soundActive());
    // This takes exactly the last sample, yet the mixer's flag stays up: only a fill that begins
    // without voices lowers it.
    EXPECT_EQ(fill(300).size(), 300u);
    EXPECT_FALSE(sound.mirrorSoundActive()) << "the word was set already";
    EXPECT_TRUE(soundActive());
    EXPECT_TRUE(fill(300).empty());   // nothing left: nothing written
    EXPECT_TRUE(soundActive()) << "the fill step wrote the system block";
    EXPECT_TRUE(sound.mirrorSoundActive()) << "the mirror changed the word";
    EXPECT_FALSE(soundActive());
    sound.playRecord(constantSound(100, 300), false);
    EXPECT_FALSE(sound.mirrorSoundActive());
    EXPECT_FALSE(soundActive()) << "an untracked sound";
}

TEST_F(MixerFixture, SlotsOutsideTheClickAndTheProjectSoundsDoNothing)
{
    const QByteArray data = testSound("stereo44k.ogg");
    // Filling the click slot (-1) and slots 0 to 31 first means that silence from 32 or -2 cannot
    // come from an empty slot. The empty trace shows that such requests are dropped before they
    // are recorded.
    for (int slot = -1; slot < SoundClass::projectSoundCount; ++slot)
        ASSERT_EQ(sound.loadSound(data.constData(), data.size(), slot), 0);
    EXPECT_EQ(sound.loadSound(data.constData(), data.size(), 32), -1);
    sound.playSound(32);
    sound.playSound(-2);
    EXPECT_EQ(sound.activeVoices(), 0);
    EXPECT_TRUE(trace.events.empty());
    sound.playSound(31);
    EXPECT_EQ(sound.activeVoices(), 1);
}

// A script's project sound is tracked (soundActive), a button's is not;
// slots outside 0..31 do nothing.
TEST_F(MixerFixture, ProjectSoundsOfScriptsAreTracked)
{
    const QByteArray data = testSound("stereo44k.ogg");
    ASSERT_EQ(sound.loadSound(data.constData(), data.size(), 31), 0);
    sound.playSound(31);
    EXPECT_FALSE(soundActive());
    sound.playProjectSound(-1);
    sound.playProjectSound(32);
    EXPECT_EQ(sound.activeVoices(), 1);
    EXPECT_FALSE(soundActive());
    sound.playProjectSound(31);
    EXPECT_EQ(sound.activeVoices(), 2);
    EXPECT_TRUE(soundActive());
    // Both kinds of play leave the same trace line; only the status word tells them apart. The
    // refused slots leave none.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"sound 31", "sound 31"}));
}

TEST_F(MixerFixture, StopAllSoundsFreesEveryVoice)
{
    sound.playTone(440, 1000);
    sound.playRecord(constantSound(5, 1000), false);
    sound.stopAllSounds();
    EXPECT_EQ(sound.activeVoices(), 0);
    EXPECT_TRUE(fill(100).empty());
}

TEST_F(MixerFixture, PlaysAreTraced)
{
    // No sound has been loaded here, so the trace records the request, whether or not a voice
    // starts.
    sound.playSound(-1);
    sound.playSound(3);
    sound.playTone(1000, 200);
    sound.stopAllSounds();
    EXPECT_EQ(trace.events, (std::vector<std::string>{"sound -1", "sound 3", "tone 1000 200", "stopsounds"}));
}

TEST_F(MixerFixture, AFailedLoadLeavesTheRecordAndReports)
{
    SoundRecord record = constantSound(7, 10);
    const QByteArray garbage(300, 'g');
    // This overload decodes into a record of the caller's, which must keep its old samples when
    // decoding fails.
    EXPECT_EQ(sound.loadSound(garbage.constData(), garbage.size(), &record), -1);
    EXPECT_EQ(record.samples, std::vector<int16_t>(10, 7));
    EXPECT_EQ(errors, QStringList{"AudioDecoder: Error opening data!"});
    EXPECT_EQ(sound.loadSound(nullptr, 0, &record), -1);
}

// Every sample a new mixer plays for the click loaded from `click`, through
// loadClick (`shared`) or through loadSound; empty when the load fails.
std::vector<int16_t> playedClick(const QByteArray &click, bool shared)
{
    // A block and mixer of its own for each call leave loadClick's process-wide copy as the only
    // thing carried from one call to the next.
    vela::SystemBlock block;
    block.setU32(SystemAddress::statusFlags, StatusFlag::soundEnabled);
    SoundClass mixer(block, nullptr, [](const QString &) {});
    const int loaded = shared ? mixer.loadClick(click)
                              : mixer.loadSound(click.constData(), click.size(), SoundClass::clickSlot);
    std::vector<int16_t> played;
    if (loaded != 0)
        return played;
    mixer.playSound(SoundClass::clickSlot);
    std::vector<int16_t> block8k(SoundClass::maxFillSamples);
    // The loop ends at the first fill with no voice left. The last block may carry trailing
    // silence, which is the same on both load paths and so does not disturb the comparison.
    while (const int count = mixer.fillStep(block8k.data(), SoundClass::maxFillSamples))
        played.insert(played.end(), block8k.begin(), block8k.begin() + count);
    return played;
}

// The process keeps the first click it decodes; whichever that is, each
// mixer plays exactly the click it was given, decoded or copied.
TEST(ClickCache, EveryMixerPlaysTheClickItWasGiven)
{
    vela::initResources();
    QFile file(QStringLiteral(":/vela/resources/click.ogg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray builtIn = file.readAll();
    const QByteArray sine = testSound("stereo44k.ogg");
    const std::vector<int16_t> builtInSamples = playedClick(builtIn, false);
    const std::vector<int16_t> sineSamples = playedClick(sine, false);
    ASSERT_FALSE(builtInSamples.empty());
    // If the two clicks sounded alike, a mix-up between them would go unnoticed below.
    ASSERT_NE(builtInSamples, sineSamples);
    // Alternating the clicks makes the kept one wrong for half of the loads, so a copy handed out
    // without checking the bytes would fail here.
    for (const QByteArray *click : {&builtIn, &sine, &builtIn, &sine})
        EXPECT_EQ(playedClick(*click, true), click == &builtIn ? builtInSamples : sineSamples);
}

TEST_F(MixerFixture, AClickThatFailsToDecodeLeavesTheClickAndReports)
{
    const QByteArray click = testSound("stereo44k.ogg");
    ASSERT_EQ(sound.loadClick(click), 0);
    EXPECT_EQ(sound.loadClick(QByteArray(300, 'g')), -1);
    EXPECT_EQ(errors, QStringList{"AudioDecoder: Error opening data!"});
    // A voice starting now shows that the slot still holds the earlier click.
    sound.playSound(SoundClass::clickSlot);
    EXPECT_EQ(sound.activeVoices(), 1);
}

TEST_F(MixerFixture, AnOnDemandSoundLeavesTheProjectSlotsAlone)
{
    const QByteArray data = testSound("stereo44k.ogg");
    ASSERT_EQ(sound.loadSound(data.constData(), data.size(), 31), 0);
    sound.playOnDemand(data.constData(), data.size());
    EXPECT_EQ(sound.activeVoices(), 1);
    // On-demand sounds are tracked, unlike the playSound call that follows.
    EXPECT_TRUE(soundActive());
    sound.playSound(31);
    EXPECT_EQ(sound.activeVoices(), 2);
}

TEST_F(MixerFixture, AStartingVoiceWakesTheOutput)
{
    int wakeUps = 0;
    sound.setWakeUp([&] { ++wakeUps; });
    sound.playTone(1000, 200);
    sound.playRecord(constantSound(1, 10), false);
    setEnabled(false);
    sound.playRecord(constantSound(1, 10), false);
    // The tone and the first record count; the record refused while sound is disabled starts no
    // voice and wakes nothing.
    EXPECT_EQ(wakeUps, 2);
}

} // namespace
