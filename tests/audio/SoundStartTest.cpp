// The mixer at start-up: created with the panel, the click loaded from the
// resources, the preload list's sounds in their slots (a missing or broken
// one, or one whose name is too long, leaves its slot empty), the sound-enabled bit from the settings, and
// the mixer reachable through the panel context.
#include "PanelRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

namespace vela {
namespace {

QByteArray testSound()
{
    QFile file(QStringLiteral(VELA_TEST_SOUNDS "/stereo44k.ogg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A preload list of sounds only.
QByteArray soundPreload(const QList<QByteArray> &sounds)
{
    QByteArray bytes(12, '\0');
    qToLittleEndian<uint32_t>(uint32_t(sounds.size()), bytes.data() + 8);
    for (const QByteArray &name : sounds)
        bytes += name + '\0';
    return bytes;
}

std::unique_ptr<PanelRun> startPanel(uint32_t panelFlags)
{
    initResources();
    auto panel = std::make_unique<PanelRun>(packPackage({
        {"settings.dat", settingsMember(6, panelFlags)},
        // Slot 4: a name of 32 characters reads as empty, which names no
        // member, not even one stored with an empty name.
        {"preload.dat", soundPreload({"a.qvs", "missing.qvs", "bad.qvs", "a.qvs", QByteArray(32, 'n')})},
        {"a.qvs", testSound()},
        {"bad.qvs", QByteArray(400, 'b')},
        {"", testSound()},
    }));
    EXPECT_TRUE(panel->start());
    return panel;
}

TEST(SoundStart, TheClickAndThePreloadedSoundsAreInTheirSlots)
{
    const std::unique_ptr<PanelRun> panel = startPanel(0x80);
    ASSERT_TRUE(panel->project->running());
    SoundClass &sound = panel->project->sound();
    // The broken member is reported as the player reports it; the missing
    // one has nothing to decode.
    EXPECT_EQ(panel->host.errors, QStringList{"VELAPlay Error: AudioDecoder: Error opening data!"});
    const struct {
        int slot;
        int voicesAfter;
    } plays[] = {{1, 0}, {2, 0}, {4, 0}, {5, 0}, {0, 1}, {3, 2}, {-1, 3}};
    for (const auto &play : plays) {
        sound.playSound(play.slot);
        EXPECT_EQ(sound.activeVoices(), play.voicesAfter) << play.slot;
    }
}

TEST(SoundStart, WithoutTheSoundFlagStoredSoundsStaySilent)
{
    const std::unique_ptr<PanelRun> panel = startPanel(0);
    SoundClass &sound = panel->project->sound();
    sound.playSound(-1);
    sound.playSound(0);
    EXPECT_EQ(sound.activeVoices(), 0);
    sound.playTone(1000, 200);
    EXPECT_EQ(sound.activeVoices(), 1);
}

// The running panel copies the mixer's soundActive into the status word
// before each task run: a script's sound sets the bit at once, and the first
// task run after a fill step that found no voice left clears it.
TEST(SoundStart, TheStatusWordFollowsTheMixerAtTheNextTaskRun)
{
    const std::unique_ptr<PanelRun> panel = startPanel(0x80);
    SoundClass &sound = panel->project->sound();
    const SystemBlock &block = panel->project->context().systemBlock;
    const auto soundActive = [&] { return (block.u32(SystemAddress::statusFlags) & StatusFlag::soundActive) != 0; };
    panel->advance(600);   // the touch task's first run is at 500 ms
    sound.playProjectSound(0);
    EXPECT_TRUE(soundActive());
    std::vector<int16_t> out(SoundClass::maxFillSamples);
    while (sound.fillStep(out.data(), SoundClass::maxFillSamples) > 0) {
    }
    EXPECT_TRUE(soundActive()) << "no task has run since";
    panel->advance(30);   // the touch task runs every 25 ms
    EXPECT_FALSE(soundActive());
    EXPECT_TRUE(block.u32(SystemAddress::statusFlags) & StatusFlag::soundEnabled);
}

} // namespace
} // namespace vela
