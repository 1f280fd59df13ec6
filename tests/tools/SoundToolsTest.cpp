// The sounds section of `velapack build` and the sound part of
// `velapack check`.
#include "ProjectCompiler.h"
#include "ReferenceCheck.h"

#include "package/PreloadList.h"
#include "package/ProjectArchive.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace vela {
namespace {

struct SoundProject : ::testing::Test {
    SoundProject()
    {
        QFile ogg(QStringLiteral(VELA_TEST_SOUNDS "/stereo44k.ogg"));
        EXPECT_TRUE(ogg.open(QIODevice::ReadOnly));
        sound = ogg.readAll();
        write("tone.ogg", sound);
        write("junk.bin", QByteArray(2000, 'j'));
    }
    void write(const char *name, const QByteArray &data)
    {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    bool build(const QByteArray &sounds)
    {
        const QByteArray json = R"({"settings": {"panelWidth": 480, "panelHeight": 272}, "sounds": )" + sounds + "}";
        project = CompiledProject();
        return compileProject(json, QStringLiteral("project.json"), dir.path(), &project, &error);
    }
    const ArchiveMember *member(const char *name) const
    {
        for (const ArchiveMember &m : project.members)
            if (m.name == QLatin1String(name))
                return &m;
        return nullptr;
    }
    QStringList check()
    {
        QString writeError;
        ProjectArchive archive;
        EXPECT_EQ(archive.parse(writeArchive(project.header, project.members, &writeError)), PackageStatus::Loaded);
        return skippedReferences(archive);
    }

    QTemporaryDir dir;
    QByteArray sound;
    CompiledProject project;
    QString error;
};

TEST_F(SoundProject, SoundsAreStoredAsTheyAreAndPreloadedInOrder)
{
    ASSERT_TRUE(build(R"([{"name": "snd0000.qvs", "file": "tone.ogg"}, {"name": "bell.qvs", "file": "tone.ogg"}])"))
        << error.toStdString();
    ASSERT_NE(member("snd0000.qvs"), nullptr);
    EXPECT_EQ(member("snd0000.qvs")->data, sound);
    const ArchiveMember *preload = member("preload.dat");
    ASSERT_NE(preload, nullptr);
    const PreloadList list = readPreloadList(
        MemberView{reinterpret_cast<const uint8_t *>(preload->data.constData()), size_t(preload->data.size())});
    EXPECT_EQ(list.sounds, (QList<QByteArray>{"snd0000.qvs", "bell.qvs"}));
    EXPECT_TRUE(check().isEmpty()) << check().join('\n').toStdString();
}

TEST_F(SoundProject, BadSoundEntriesNameTheirPath)
{
    QByteArray tooMany = "[";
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
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

TEST_F(SoundProject, CheckReportsSoundsThatDoNotDecodeOrAreMissing)
{
    ASSERT_TRUE(build(R"([{"name": "a.qvs", "file": "tone.ogg"}, {"name": "b.qvs", "file": "tone.ogg"}])"));
    project.members.append({QStringLiteral("extra.qvs"), QByteArray(100, 'x')});
    for (int k = 0; k < project.members.size(); ++k)
        if (project.members[k].name == QLatin1String("b.qvs"))
            project.members.removeAt(k);
    EXPECT_EQ(check(), (QStringList{
                           "sound b.qvs is preloaded but not in the package",
                           "sound extra.qvs does not decode (AudioDecoder: Error opening data!); the player leaves "
                           "it silent",
                       }));
}

} // namespace
} // namespace vela
