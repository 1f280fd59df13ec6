// The sounds section of `velapack build` and the sound part of
// `velapack check`.
#include "BuiltProject.h"

#include "package/PreloadList.h"
#include "package/ProjectArchive.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace vela {
namespace {

// Every test gets a fresh fixture, so the temporary folder with its two input files and the last
// build result are not shared between tests.
struct SoundProject : ::testing::Test {
    // EXPECT is used here because the ASSERT macros return from the function, which a constructor
    // does not allow.
    SoundProject()
    {
        QFile ogg(QStringLiteral(VELA_TEST_SOUNDS "/stereo44k.ogg"));
        EXPECT_TRUE(ogg.open(QIODevice::ReadOnly));
        sound = ogg.readAll();
        write("tone.ogg", sound);
        // 2000 bytes of the letter j carry no Ogg header, so this file can be read but not
        // decoded.
        write("junk.bin", QByteArray(2000, 'j'));
    }
    // An ASSERT that fails here leaves only this function; the test itself goes on. The file
    // closes at the end of the scope, so its bytes are on disk before a build reads them.
    void write(const char *name, const QByteArray &data)
    {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // The argument goes into the JSON text as it stands, so it has to be a complete JSON value.
    // Each call replaces the previous result in built.
    bool build(const QByteArray &sounds)
    {
        built = buildProject(R"({"settings": {"panelWidth": 480, "panelHeight": 272}, "sounds": )" + sounds + "}",
                             dir.path());
        return built.ok;
    }

    QTemporaryDir dir;
    QByteArray sound;
    BuiltProject built;
};

TEST_F(SoundProject, SoundsAreStoredAsTheyAreAndPreloadedInOrder)
{
    // "snd0000.qvs" sorts after "bell.qvs", so the order checked below would not come out of a
    // list sorted by name. Both entries share one file, which is allowed as long as the member
    // names differ.
    ASSERT_TRUE(build(R"([{"name": "snd0000.qvs", "file": "tone.ogg"}, {"name": "bell.qvs", "file": "tone.ogg"}])"))
        << built.error.toStdString();
    EXPECT_EQ(built.member("snd0000.qvs"), sound);
    const QByteArray preload = built.member("preload.dat");
    ASSERT_FALSE(preload.isNull());
    const PreloadList list =
        readPreloadList(MemberView{reinterpret_cast<const uint8_t *>(preload.constData()), size_t(preload.size())});
    EXPECT_EQ(list.sounds, (QList<QByteArray>{"snd0000.qvs", "bell.qvs"}));
    EXPECT_TRUE(built.skippedReferences().isEmpty()) << built.skippedReferences().join('\n').toStdString();
}

TEST_F(SoundProject, BadSoundEntriesNameTheirPath)
{
    QByteArray tooMany = "[";
    // The loop includes the limit itself: with 32 slots it writes s0.qvs to s32.qvs, 33 entries.
    // The names all differ, so the error for a repeated name cannot come first.
    for (int k = 0; k <= preloadSoundLimit; ++k)
        tooMany += (k ? ", " : "") + QByteArray(R"({"name": "s)") + QByteArray::number(k) + R"(.qvs", "file": "tone.ogg"})";
    tooMany += "]";
    const struct {
        QByteArray sounds;
        const char *error;
    } cases[] = {
        {R"([{"name": "a.qvs", "file": "junk.bin"}])",
         "project.json: sounds[0].file: junk.bin is not an Ogg Vorbis sound (AudioDecoder: Error opening data!)"},
        {R"([{"name": "a.qvs", "file": "tone.ogg", "loop": 1}])", "project.json: sounds[0].loop: unknown field"},
        {R"([{"name": "a.qvs", "file": "tone.ogg"}, {"name": "a.qvs", "file": "tone.ogg"}])",
         "project.json: sounds[1].name: the member name \"a.qvs\" is already used"},
        {tooMany, "project.json: sounds: has 33 sounds; the panel has 32 sound slots"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(build(c.sounds)) << c.sounds.toStdString();
        // The whole message is compared, so the wording of the decoder's own error is part of what
        // is tested.
        EXPECT_EQ(built.error.toStdString(), c.error);
    }
}

TEST_F(SoundProject, CheckReportsSoundsThatDoNotDecodeOrAreMissing)
{
    ASSERT_TRUE(build(R"([{"name": "a.qvs", "file": "tone.ogg"}, {"name": "b.qvs", "file": "tone.ogg"}])"));
    // The build refuses a file that does not decode, so the broken sound is added to the finished
    // project instead.
    built.project.members.append({QStringLiteral("extra.qvs"), QByteArray(100, 'x')});
    // The build refuses repeated member names, so one removal is enough. The entry for b.qvs stays
    // in preload.dat, which now names a missing member.
    for (int k = 0; k < built.project.members.size(); ++k)
        if (built.project.members[k].name == QLatin1String("b.qvs"))
            built.project.members.removeAt(k);
    // The comparison includes the order: preloaded names that are missing come before sounds that
    // do not decode.
    EXPECT_EQ(built.skippedReferences(), (QStringList{
                           "sound b.qvs is preloaded but not in the package",
                           "sound extra.qvs does not decode (AudioDecoder: Error opening data!); the player leaves "
                           "it silent",
                       }));
}

} // namespace
} // namespace vela
