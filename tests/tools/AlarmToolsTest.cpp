// The alarms of velapack: the "alarms" section of build and the alarm
// references of check.
#include "BuiltProject.h"

#include "data/Conditions.h"
#include "package/AlarmRecords.h"
#include "package/BlockCodec.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace vela {
namespace {

// Layer names resolve to their position, so "alarm list" is layer 1, and 2 is the first number
// past the layers.
const QByteArray layers = R"("layers": [{"name": "home"}, {"name": "alarm list"}])";

// Puts the alarms text into a minimal project. An empty text leaves the "alarms" key out
// altogether, which is a different case from an empty array.
BuiltProject compile(const QByteArray &alarms)
{
    return buildProject(R"({"settings": {"panelWidth": 480, "panelHeight": 800}, )" + layers
                        + (alarms.isEmpty() ? QByteArray() : ", \"alarms\": " + alarms) + "}");
}

// Reads a field directly from the member's bytes, independent of the record classes; offset + 4
// must lie within `bytes`.
uint32_t u32(const QByteArray &bytes, size_t offset)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + offset);
}

// One project covers both kinds of condition, against a constant and against a second value, and a
// group that has no conditions. Numbers appear both as JSON numbers and as hexadecimal strings.
TEST(AlarmTools, GroupsAndConditionsCompileByFieldName)
{
    const BuiltProject built = compile(R"([
        {"name": "House", "groupOptions": "0x20", "barAtTop": 1, "acknowledgeLevel": 2, "infoLayer": "alarm list",
         "reportPeriods": [0, 60, 3600],
         "conditions": [
           {"valueAddress": 100, "valueType": 2, "operator": 0, "compareValue": 1, "colour": "0xFFFFC34D",
            "priority": 20, "text": "Window left open"},
           {"valueAddress": 2000, "valueType": 6, "operator": 3, "valueAddress2": 2004, "priority": 5,
            "text": "Pumpe gestört", "alarmOptions": "0x0C", "outputAddress": 3000}
         ]},
        {"name": "Ventilation"}
    ])");
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    const QByteArray alarms = built.packedMember("alarming.dat");
    ASSERT_EQ(size_t(alarms.size()), 2 * alarmRecordSize);
    const ConstAlarmRecord group(reinterpret_cast<const uint8_t *>(alarms.constData()));
    // The comparison takes in the sixth byte, so it also proves that the name is terminated.
    EXPECT_EQ(alarms.left(6), QByteArray("House\0", 6));
    EXPECT_EQ(group.groupOptions(), 0x20u);
    EXPECT_EQ(group.barAtTop(), 1);
    EXPECT_EQ(group.acknowledgeLevel(), 2);
    EXPECT_EQ(group.infoLayer(), 1);
    // The JSON names no count; it follows from the length of the "conditions" array.
    EXPECT_EQ(group.conditionCount(), 2u) << "the number of conditions";
    EXPECT_EQ(group.reportPeriods(2), 3600u);

    const ConstObjectRecord window = group.condition(0);
    EXPECT_EQ(window.type(), ObjectType::condition);
    EXPECT_EQ(window.valueAddress(), 100u);
    EXPECT_EQ(window.compareValue(), 1u);
    // The JSON sets no flags. Giving compareValue raises this one, while the second condition,
    // which gives valueAddress2, is expected to keep 0.
    EXPECT_EQ(window.flags(), ConditionFlag::compareConstant) << "a compare value is the right operand";
    EXPECT_EQ(window.colour(), 0xFFFFC34Du);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(group.text(0))), "Window left open");
    // Priority, text, alarm options and output address are written inside a condition in the JSON,
    // but are stored in the group record, indexed by the condition's number.
    EXPECT_EQ(group.priority(0), 20);

    const ConstObjectRecord pump = group.condition(1);
    EXPECT_EQ(pump.conditionOperator(), 3);
    EXPECT_EQ(pump.valueAddress2(), 2004u);
    EXPECT_EQ(pump.flags(), 0u) << "compared with another value";
    // The two UTF-8 bytes of the umlaut become the single byte F6, so lengths in the member are
    // counted after conversion.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(group.text(1))), "Pumpe gest\xF6rt") << "Windows-1252";
    EXPECT_EQ(group.priority(1), 5);
    EXPECT_EQ(group.alarmOptions(1), 0x0Cu);
    EXPECT_EQ(group.outputAddress(1), 3000u);
    // The second group starts one alarmRecordSize further on.
    EXPECT_EQ(u32(alarms, alarmRecordSize + AlarmOffset::conditionCount), 0u);

    const BuiltProject none = compile(QByteArray());
    ASSERT_TRUE(none.ok);
    EXPECT_TRUE(none.packedMember("alarming.dat").isNull()) << "no section, no member";
}

TEST(AlarmTools, BadAlarmsNameTheirPath)
{
    // Sixteen repeats and a last one without comma make 17 conditions, one more than a group
    // holds.
    const QByteArray seventeen = "[{\"conditions\": [" + QByteArray("{},").repeated(16) + "{}]}]";
    struct Case {
        QByteArray alarms;
        const char *error;
    };
    // The length cases are one byte over their limits: a text of 33 bytes where 32 fit, a name of
    // 32 where 31 fit. The "priority" case gives the same stored field twice, once as the group's
    // array and once within a condition.
    const Case cases[] = {
        {R"({})", "project.json: alarms: expects an array"},
        {R"([{"colour": 1}])", "project.json: alarms[0].colour: unknown field"},
        {R"([{"conditions": [{"prio": 1}]}])", "project.json: alarms[0].conditions[0].prio: unknown field"},
        {seventeen, "project.json: alarms[0].conditions: expects an array of up to 16 conditions"},
        {R"([{"conditions": [{"text": "A text of thirty-three characters"}]}])",
         "project.json: alarms[0].conditions[0].text: has 33 bytes; an alarm text has at most 32"},
        {R"([{"priority": [1], "conditions": [{"priority": 2}]}])",
         "project.json: alarms[0].conditions[0].priority: the group sets \"priority\" already"},
        {R"([{"name": "A group name of thirty-two bytes"}])",
         "project.json: alarms[0].name: has 32 bytes; a group name has at most 31"},
        {R"([{"infoLayer": "nowhere"}])", "project.json: alarms[0].infoLayer: unknown layer \"nowhere\""},
        {R"([{"conditions": [{"priority": 256}]}])",
         "project.json: alarms[0].conditions[0].priority: 256 does not fit a 1-byte field (-128..255)"},
    };
    for (const Case &c : cases) {
        const BuiltProject built = compile(c.alarms);
        EXPECT_FALSE(built.ok) << c.alarms.constData();
        // The whole message is compared, so a change of wording or of the path format has to be
        // made here too.
        EXPECT_EQ(built.error.toStdString(), c.error);
    }
}

// The example of the Alarms part of docs/project-json.md compiles.
TEST(AlarmTools, DocumentedAlarmsExampleCompiles)
{
    QFile page(QStringLiteral(VELA_DOCS_DIR "/project-json.md"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // The search for the opening fence starts at the heading, so examples of earlier sections are
    // passed over; 8 is the length of that fence with its newline.
    const int start = text.indexOf("```json\n", text.indexOf("## Alarms")) + 8;
    const QByteArray json = text.mid(start, text.indexOf("```", start) - start);
    const BuiltProject built = buildProject(json);
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    const QByteArray alarms = built.packedMember("alarming.dat");
    // Ties the page to one group with two conditions; an edit of the example that changes either
    // number fails here.
    ASSERT_EQ(size_t(alarms.size()), alarmRecordSize);
    EXPECT_EQ(ConstAlarmRecord(reinterpret_cast<const uint8_t *>(alarms.constData())).conditionCount(), 2u);
}

// Uses EXPECT because ASSERT needs a function that returns void. After a failed compile the check
// therefore still runs, on whatever members there are.
QStringList check(const QByteArray &alarms)
{
    const BuiltProject built = compile(alarms);
    EXPECT_TRUE(built.ok) << built.error.toStdString();
    return built.skippedReferences();
}

TEST(AlarmTools, CheckReportsAlarmReferencesOutOfRange)
{
    // The last values that fit: layer 1 of 2, alarm records at 131030 and a text address of 65500.
    // The cases below go past these limits.
    EXPECT_EQ(check(R"([{"infoLayer": 1, "conditions": [
        {"valueAddress": 131030, "alarmOptions": 4, "outputAddress": 131030, "text": "%[65500]"}]}])"),
              QStringList());
    struct Case {
        QByteArray alarms;
        const char *problem;
    };
    // conditionCount can be set by name to 17, although the array form stops at 16; build accepts
    // it and check reports it. The output address 0xFFFFFFF0 is so near the top of 32 bits that
    // adding 16 would wrap to 0, yet it must still count as past the end.
    const Case cases[] = {
        {R"([{"infoLayer": 2}])", "alarming.dat group 0: the alarm information screen 2 is past the layers (2)"},
        {R"([{}, {"conditionCount": 17}])", "alarming.dat group 1: 17 conditions; the player reads 16"},
        {R"([{"conditions": [{"valueAddress": 131031, "alarmOptions": 4}]}])",
         "alarming.dat group 0: condition 0: its network alarm input record at 131031 passes the end of the system "
         "block; the player never sees it notify"},
        {R"([{"conditions": [{}, {"outputAddress": "0xFFFFFFF0", "alarmOptions": 8}]}])",
         "alarming.dat group 0: condition 1: its network alarm output record at 4294967280 passes the end of the "
         "system block; the player does not write it"},
        {R"([{"conditions": [{"text": "%[65501]"}]}])",
         "alarming.dat group 0: condition 0: its text names address 65501, at or past 65501; the player shows an "
         "empty text"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check(c.alarms), QStringList(QString::fromLatin1(c.problem))) << c.alarms.constData();
}

} // namespace
} // namespace vela
