// The desktop player's audio output on a device that takes no format (a null
// device): what the player does when the real device rejects its format.
#include "SoundOutput.h"
#include "audio/SoundClass.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace vela;

namespace {

TEST(SoundOutput, AnUnsupportedFormatIsWarnedOnceFromTheEventLoopAndTheOutputMadeOnce)
{
    SystemBlock block;
    SoundClass mixer(block, nullptr, [](const QString &) {});
    QStringList warnings;
    SoundOutput output(
        &mixer,
        [&](const QString &text) {
            warnings << text;
            // A modal box runs an event loop: a sound started now, and the
            // wake-ups queued before, arrive while it is open.
            mixer.playTone(500, 300);
            for (int round = 0; round < 10; ++round)
                QCoreApplication::processEvents();
        },
        AudioDevice());

    mixer.playTone(1000, 300);   // each start queues a wake-up
    mixer.playTone(2000, 300);
    output.s_wakeUp();           // the first of them
    EXPECT_TRUE(warnings.isEmpty()) << "the warning came inside the wake-up";
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();

    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.value(0).toStdString(), "Audio output not supported!");
    EXPECT_EQ(output.findChildren<AudioSink *>().size(), 1);
}

} // namespace
