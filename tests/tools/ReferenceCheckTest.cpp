/*
 * Tests the check that lists, one text line each, the references in a package that the player
 * would skip or cut short. Most tests compile a small JSON project through one of two helpers, one
 * for layers and one for scripts, and compare the complete list of lines, so an unexpected extra
 * line fails a test just as a missing one does. The layer helper also overwrites package members
 * between compiling and checking. The last test bypasses the compiler: it writes archives of
 * random tables and looks only at the form and number of the lines.
 */
#include "BuiltProject.h"

#include <gtest/gtest.h>

#include <random>

namespace vela {
namespace {

// Compiles `layers` (the JSON array) with one font and one picture preloaded,
// then checks the package's references. The picture and font files are not
// needed for the check, so they are swapped in after compiling.
QStringList check(const char *layers, const QList<ArchiveMember> &replaced = {})
{
    BuiltProject built = buildProject(QByteArray(R"({"settings": {"panelWidth": 480, "panelHeight": 800}, "layers": )")
                                      + layers + "}");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a list. After a failed build the code below therefore still runs.
    EXPECT_TRUE(built.ok) << built.error.toStdString();
    // One font and one picture in the preload list.
    const QByteArray preload("\x01\0\0\0\x01\0\0\0\0\0\0\0f.qvf\0p.qvp\0", 24);
    // Only a member that the build produced is overwritten; nothing is added when the name is not
    // found. The list above is given its length, 24, because its zero bytes would otherwise end it
    // early.
    for (ArchiveMember &member : built.project.members)
        if (member.name == QLatin1String("preload.dat"))
            member.data = preload;
    // Runs after the preload swap, so a caller that passes its own preload.dat wins. A replacement
    // whose name matches no member is ignored without a message.
    for (const ArchiveMember &replacement : replaced)
        for (ArchiveMember &member : built.project.members)
            if (member.name == replacement.name)
                member.data = replacement.data;
    return built.skippedReferences();
}

// Holds values that look out of range but must not be reported: textOffset 999 on a type 9 object
// with valueType 14, and the large pictureRef on a type 6 object without flag 4. Condition 1 is
// valid with a single type 14 object, since conditions count from 1. The type 12 object has
// exactly the one following object it needs for its count.
TEST(ReferenceCheck, AProjectWithinItsTablesHasNoProblems)
{
    const QStringList problems = check(R"([{"objects": [
        {"type": 14},
        {"type": 7, "text": "Hello", "fontSlot": 0, "condition": 1},
        {"type": 9, "format": "%u", "fontSlot": 0},
        {"type": 9, "valueType": 14, "textOffset": 999, "fontSlot": 0},
        {"type": 6, "flags": 4, "pictureRef": 0},
        {"type": 6, "pictureRef": "0x46490003"},
        {"type": 3, "radius": 40},
        {"type": 12, "count": 1}, {"type": 6, "flags": 4}
    ]}])");
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// In the messages, "object" counts within the layer and "record" within the object array of the
// whole package. That is why layer 1 object 0 can be record 0 when layer 0 is empty.
TEST(ReferenceCheck, ReportsEachSkippedReferenceByLayerAndObject)
{
    struct Case {
        const char *layers;
        const char *problem;
    };
    // Most cases sit just past a limit. "abc" with its zero byte fills 4 bytes, so offset 4 is the
    // first one outside. Objects 0 to 2 against an array of 1 leave 2 skipped. A type 12 object
    // with count 2 has one object after it, so its frames do not fit.
    const Case cases[] = {
        {R"([{"objects": [{}]}, {"firstObject": 0, "objectCount": 3}])",
         "layer 1: objects 0 to 2 run past the object array (1 objects); 2 are skipped"},
        {R"([{"firstObject": 7, "objectCount": 1}])",
         "layer 0: objects 7 to 7 run past the object array (0 objects); 1 are skipped"},
        {R"([{"objects": [{"type": 7, "text": "abc"}, {"type": 7, "textOffset": 4}]}])",
         "layer 0 object 1 (record 1): string offset 4 is past the string block (4 bytes)"},
        {R"([{}, {"objects": [{"type": 9, "textOffset": "0xFFFFFFFF", "fontSlot": 0}]}])",
         "layer 1 object 0 (record 0): string offset 4294967295 is past the string block (0 bytes)"},
        {R"([{"objects": [{"type": 7, "text": "a", "fontSlot": 1}]}])",
         "layer 0 object 0 (record 0): font slot 1 is not filled (1 fonts preloaded)"},
        {R"([{"objects": [{"type": 20, "fontSlot": 300}]}])",
         "layer 0 object 0 (record 0): font slot 300 is not filled (1 fonts preloaded)"},
        {R"([{"objects": [{"type": 27, "flags": 6, "pictureRef": 1}]}])",
         "layer 0 object 0 (record 0): picture slot 1 is not filled (1 pictures preloaded)"},
        {R"([{"objects": [{"type": 14}, {"type": 3, "condition": 2}]}])",
         "layer 0 object 1 (record 1): condition 2 is past the condition list (1 entries)"},
        {R"([{"objects": [{"type": 3, "condition": 1}]}])",
         "layer 0 object 0 (record 0): condition 1 is past the condition list (0 entries)"},
        {R"([{"objects": [{"type": 12, "count": 2}, {"type": 6}]}])",
         "layer 0 object 0 (record 0): its 2 frames run past the layer's objects"},
    };
    for (const Case &c : cases) {
        const QStringList problems = check(c.layers);
        EXPECT_EQ(problems, QStringList(QLatin1String(c.problem))) << c.layers;
    }
}

TEST(ReferenceCheck, ConditionListCountsWhatAFullDrawAppends)
{
    // Two condition objects, one of them with the redraw-always flag (counted
    // twice), a region control of style 0, a self-copying animation whose
    // frame is not walked: five entries.
    const char *layers = R"([{"objects": [
        {"type": 14}, {"type": 14, "flags": "0x200000"}, {"type": 15}, {"type": 15, "style": 1},
        {"type": 12, "count": 1, "flags": "0x800"}, {"type": 14},
        {"type": 3, "condition": 6}
    ]}])";
    // The sum is 1 + 2 for the first two type 14 objects, 1 for the type 15 object of style 0 and
    // 1 for the animation. The type 15 object of style 1 and the type 14 frame add nothing.
    // Condition 5 would be the last valid one, so 6 is the first to be reported.
    EXPECT_EQ(check(layers), QStringList("layer 0 object 6 (record 6): condition 6 is past the condition list (5 entries)"));
}

TEST(ReferenceCheck, ScreenMembersThatDoNotUnpack)
{
    QByteArray broken = BlockCodec::packBlock(QByteArray(256, 'x'));
    broken[4] = char(broken[4] + 1);   // the unpacked size no longer matches the stream
    // The layer record still claims the one object it was compiled with, while the array now
    // counts as empty. One damaged member therefore gives two lines, the member's first.
    const QStringList problems = check(R"([{"objects": [{}]}])", {{QStringLiteral("objects.dat"), broken}});
    EXPECT_EQ(problems, QStringList({"objects.dat does not unpack; the player takes it as empty",
                                     "layer 0: objects 0 to 0 run past the object array (0 objects); 1 are skipped"}));
}

// Arbitrary bytes in every screen member: the check reads only inside the
// tables (the sanitizer build watches) and names a layer or a member in
// every line.
// Compiles `scripts` (the JSON array) and checks the package.
QStringList checkScriptSection(const char *scripts)
{
    const BuiltProject built =
        buildProject(QByteArray(R"({"settings": {"panelWidth": 480, "panelHeight": 800}, "scripts": )") + scripts + "}");
    EXPECT_TRUE(built.ok) << built.error.toStdString();
    return built.skippedReferences();
}

// Jump targets are command index + 1 + distance, with commands numbered across all scripts.
// Distance -2 at command 1 gives 0, before the script's only command; elseDistance 5 at command 0
// gives 6.
TEST(ReferenceCheck, ReportsWhatTheScriptEngineCutsShort)
{
    struct Case {
        const char *scripts;
        QStringList problems;
    };
    // Register 34 is the highest accepted, so 35 is the first reported. Which operands count as
    // registers depends on the op: addressC 99 is reported for "less" but not for "sub". The last
    // case uses command numbers above the signed 32-bit range, which must be printed unsigned.
    const Case cases[] = {
        {R"([{"commands": [{"op": "jump", "jumpDistance": 1}, {"op": "end"}, {"op": "jump", "jumpDistance": -3},
                           {"op": "branch", "b": {"register": 34}, "jumpDistance": 0, "elseDistance": -1}]}])",
         {}},   // a jump to just after the last command is the ordinary end
        {R"([{"commands": [{"op": "end"}]}, {"commands": [{"op": "jump", "jumpDistance": -2}]}])",
         {"script 1 command 0 (record 1): jumps to command 0, outside the script (1 to 1); the player ends the script there"}},
        {R"([{"commands": [{"op": "branch", "jumpDistance": 0, "elseDistance": 5}]}])",
         {"script 0 command 0 (record 0): jumps to command 6, outside the script (0 to 0); the player ends the script there"}},
        {R"([{"commands": [{"op": "move", "a": {"address": 1, "type": 2}, "b": {"register": 35}}]}])",
         {"script 0 command 0 (record 0): register 35 is above 34; the player reads it as 0 and drops stores to it"}},
        {R"([{"commands": [{"op": "add", "addressA": 40, "b": {"constant": 1}}]}])",
         {"script 0 command 0 (record 0): register 40 is above 34; the player reads it as 0 and drops stores to it"}},
        {R"([{"commands": [{"op": "less", "addressA": 1, "addressC": 99}]}])",
         {"script 0 command 0 (record 0): register 99 is above 34; the player reads it as 0 and drops stores to it"}},
        {R"([{"commands": [{"op": "logicalOr", "addressB": 35}]}, {"commands": [{"op": "sub", "addressC": 99}]}])",
         {"script 0 command 0 (record 0): register 35 is above 34; the player reads it as 0 and drops stores to it"}},
        {R"([{"commands": [{"op": "end"}], "commandCount": 3}, {"firstCommand": 4000000000, "commandCount": 2}])",
         {"script 0: commands 0 to 2 pass the end of scriptcmd.dat (1 commands); the script ends there",
          "script 1: commands 4000000000 to 4000000001 pass the end of scriptcmd.dat (1 commands); the script ends there"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkScriptSection(c.scripts), c.problems) << c.scripts;
}

TEST(ReferenceCheck, ArbitraryTablesAreReadWithinBounds)
{
    // The seed is fixed so that a failing round can be repeated; the failure message prints it
    // with the round number.
    const unsigned seed = 20261215;
    std::mt19937 random(seed);
    // Returns 0 to maxSize bytes, so empty members occur too. About a quarter of the bytes take
    // any value and the others lie in 0 to 7.
    auto bytes = [&random](int maxSize) {
        QByteArray data(int(random() % uint32_t(maxSize + 1)), '\0');
        for (char &c : data)
            c = char(random() % 4 == 0 ? random() : random() % 8);   // small numbers are likelier in range
        return data;
    };
    int reported = 0;
    for (int round = 0; round < 200; ++round) {
        QByteArray preload = bytes(40);
        // Gives the list a fixed start when it is long enough to hold one. Shorter lists stay
        // fully random, which keeps truncated ones in the test.
        if (preload.size() >= 12)
            preload.replace(0, 12, QByteArray("\x03\0\0\0\x02\0\0\0\0\0\0\0", 12));
        // Strings and objects are packed properly so that the random bytes get through unpacking
        // and reach the reference checks; the other two members are stored raw.
        const QList<ArchiveMember> members = {
            {QStringLiteral("preload.dat"), preload},
            {QStringLiteral("strings.dat"), BlockCodec::packBlock(bytes(64))},
            {QStringLiteral("objects.dat"), BlockCodec::packBlock(bytes(1200))},
            {QStringLiteral("layers.dat"), bytes(700)},
        };
        QString error;
        ProjectArchive archive;
        ASSERT_EQ(archive.parse(writeArchive({}, members, &error)), PackageStatus::Loaded);
        const QStringList problems = skippedReferences(archive);
        reported += problems.size();
        for (const QString &problem : problems)
            EXPECT_TRUE(problem.startsWith(QLatin1String("layer ")) || problem.contains(QLatin1String(".dat")))
                << "seed " << seed << " round " << round << ": " << problem.toStdString();
    }
    // Guards against a test that passes because nothing was reported: with 200 rounds, the lines
    // must average more than one a round.
    EXPECT_GT(reported, 200);   // the rounds do reach the checks
}

} // namespace
} // namespace vela
