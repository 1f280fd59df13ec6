// The datapoints section of `velapack build` and the datapoint part of
// `velapack check`.
#include "BuiltProject.h"

#include "package/DatapointRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace vela {
namespace {

// Unlike the alarm tests this project names no layers, since the datapoint tables do not refer to
// them.
BuiltProject build(const QByteArray &datapoints)
{
    return buildProject(R"({"settings": {"panelWidth": 480, "panelHeight": 272}, "datapoints": )" + datapoints + "}");
}

// EXPECT rather than ASSERT, as the function returns a value; the references are collected even
// when the compile has failed.
QStringList check(const QByteArray &datapoints)
{
    const BuiltProject built = build(datapoints);
    EXPECT_TRUE(built.ok) << built.error.toStdString();
    return built.skippedReferences();
}

// Every field of every table lands at its offset: 0x5A in each value, cut to
// the width; an array gets one per value.
TEST(DatapointTools, EveryFieldCompilesToItsOffset)
{
    // Goes through the compiler's own field tables, so a field added there is tested without a
    // change here. Each field gets a project to itself, which keeps a wrong offset from being
    // hidden by a neighbour's value.
    for (const DatapointMember &table : datapointMembers) {
        for (const RecordField &field : *table.fields) {
            // 90 is below 128, so it fits a one-byte field whether that is signed or not.
            QByteArray value = "90";
            // A field of three values gives [90, 90, 90]: two repeats with a comma and the closing
            // one.
            if (field.count > 1)
                value = "[" + QByteArray("90, ").repeated(int(field.count) - 1) + "90]";
            // The empty record in front makes the tested one the second, so the record size is
            // checked along with the field offset.
            const QByteArray list = "{\"" + QByteArray(table.jsonName) + "\": [{}, {\"" + field.name + "\": " + value + "}]}";
            const BuiltProject built = build(list);
            ASSERT_TRUE(built.ok) << built.error.toStdString();
            const QByteArray records = built.packedMember(table.memberName);
            ASSERT_EQ(size_t(records.size()), 2 * table.fields->recordSize) << table.memberName << " " << field.name;
            const QByteArray record = records.mid(int(table.fields->recordSize));
            // Values are little-endian, so the low byte of value k lies at offset + k * width.
            for (uint32_t k = 0; k < field.count; ++k)
                EXPECT_EQ(uint8_t(record[int(field.offset + k * field.width)]), 90) << field.name << "[" << k << "]";
            // The upper bytes of the first value must be zero; for a one-byte field this loop does
            // not run.
            for (uint32_t b = 1; b < field.width; ++b)
                EXPECT_EQ(uint8_t(record[int(field.offset + b)]), 0) << field.name << " byte " << b;
            // As many zeros as the record has bytes means that the empty record stayed all zero.
            EXPECT_EQ(records.left(int(table.fields->recordSize)).count('\0'), int(table.fields->recordSize));
        }
    }
}

// Four initial values give length 4. The second record has two but names valueLength 1, and the
// named length wins. The three LON values give 3.
TEST(DatapointTools, ValueLengthFollowsTheInitialValueUnlessNamed)
{
    const BuiltProject built = build(R"({"raw": [{"valueType": 6, "address": 52, "initialValue": [1, 2, 3, 4]},
                                          {"valueType": 12, "address": 60, "initialValue": [1, 2], "valueLength": 1}],
                                  "lonIp": [{"address": 8, "initialValue": [7, 7, 7], "@400": [9]}]})");
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    const QByteArray raw = built.packedMember("dpraw.dat");
    ASSERT_EQ(raw.size(), 2 * int(rawDatapointSize));
    EXPECT_EQ(ConstRawDatapoint(reinterpret_cast<const uint8_t *>(raw.constData())).valueLength(), 4);
    EXPECT_EQ(ConstRawDatapoint(reinterpret_cast<const uint8_t *>(raw.constData()) + rawDatapointSize).valueLength(), 1);
    const QByteArray lon = built.packedMember("dplonip.dat");
    ASSERT_EQ(lon.size(), int(lonDatapointSize));
    EXPECT_EQ(ConstLonDatapoint(reinterpret_cast<const uint8_t *>(lon.constData())).valueLength(), 3u);
    EXPECT_EQ(uint8_t(lon[400]), 9);   // raw bytes where a field has no name
    // A null array here means that the member is absent, not that it is an empty table.
    EXPECT_TRUE(built.packedMember("dplonft.dat").isNull());   // only the tables named
}

TEST(DatapointTools, BadDatapointsNameTheirPath)
{
    struct Case {
        const char *datapoints;
        const char *error;
    };
    // Field names belong to their table: "address" works for raw but is unknown in modbusRr. A
    // plain number at "@510" takes 4 bytes and would end at 514, past the 512-byte record. An
    // error inside an array also names the element, as in initialValue[2].
    const Case cases[] = {
        {R"({"lon": []})", "project.json: datapoints.lon: unknown datapoint table"},
        {R"({"raw": {}})", "project.json: datapoints.raw: expects an array of records"},
        {R"({"raw": [3]})", "project.json: datapoints.raw[0]: a datapoint is a JSON object"},
        {R"({"modbusRr": [{"address": 4}]})", "project.json: datapoints.modbusRr[0].address: unknown field"},
        {R"({"raw": [{"initialValue": [1, 2, 256]}]})", "project.json: datapoints.raw[0].initialValue[2]: 256 does not fit a 1-byte field (-128..255)"},
        {R"({"bacnetIp": [{"@510": 1}]})", "project.json: datapoints.bacnetIp[0].@510: 4 bytes at offset 510 do not fit the 512-byte record"},
        {R"([])", "project.json: datapoints: expects a JSON object"},
    };
    for (const Case &c : cases) {
        const BuiltProject built = build(c.datapoints);
        EXPECT_FALSE(built.ok) << c.datapoints;
        // Both sides are std::string, so a mismatch prints as readable text.
        EXPECT_EQ(built.error.toStdString(), c.error);
    }
}

TEST(DatapointTools, CheckReportsValuesOutsideTheVariableArea)
{
    // Pairs around each limit: four bytes at 63996 end on 63999 and pass, at 63998 they do not;
    // bit 7 of byte 63999 passes, while bit 8 falls into the next byte. The address 0xFFFFFFFE
    // plus 4 would wrap to 2 in 32 bits and must still be reported. Records 0 and 3 of raw and the
    // modbusTr record raise nothing, so they are missing from the expected list.
    const QStringList problems = check(R"({
        "raw": [{"valueType": 6, "address": 63996, "initialValue": [1, 2, 3, 4]},
                {"valueType": 6, "address": 63998, "initialValue": [1, 2, 3, 4]},
                {"valueType": 1, "address": 63999, "bitNumber": 8, "initialValue": [1]},
                {"valueType": 1, "address": 63999, "bitNumber": 7, "initialValue": [1]},
                {"valueType": 12, "address": 100, "valueLength": 200},
                {"valueType": 6, "address": "0xFFFFFFFE", "initialValue": [1, 2, 3, 4]}],
        "lonFt": [{"address": 64000},
                  {"address": 2000, "valueLength": 257}],
        "modbusTr": [{"modbusFlags": 255}]})");
    // In the order of the tables: LON first, raw last.
    const QStringList expected = {
        "dplonft.dat record 0: address 64000 puts its value outside the variable area (0..63999); the player does not write it",
        "dplonft.dat record 1: value length 257 is past the record; the player copies 256 bytes",
        "dpraw.dat record 1: address 63998 puts its value outside the variable area (0..63999); the player does not write it",
        "dpraw.dat record 2: address 63999 puts its value outside the variable area (0..63999); the player does not write it",
        "dpraw.dat record 4: value length 200 is past the record; the player copies 184 bytes",
        "dpraw.dat record 5: address 4294967294 puts its value outside the variable area (0..63999); the player does not write it",
    };
    // Joined into one text, so the comparison covers order and number as well, and a failure shows
    // both lists in full.
    EXPECT_EQ(problems.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(DatapointTools, CheckReportsTablesThatDoNotUnpack)
{
    BuiltProject built = build(R"({"raw": [{}]})");
    ASSERT_TRUE(built.ok);
    // Added after the compile, because the compiler packs the tables it writes. The archive itself
    // still parses, so the failure is confined to unpacking this one member.
    built.project.members.append({QStringLiteral("dpbacms.dat"), "not packed"});
    // The empty raw record adds no problem of its own, which leaves a single line.
    EXPECT_EQ(built.skippedReferences(),
              QStringList{"dpbacms.dat does not unpack; the player takes it as empty"});
}

} // namespace
} // namespace vela
