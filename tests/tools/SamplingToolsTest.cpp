// The samplings of velapack: the "samplings" section of build and the
// sampling checks of check (records the panel does not run, trend objects
// naming a sampling past the file).
#include "BuiltProject.h"

#include "package/SamplingRecords.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vela {
namespace {

// Puts `objects` in a single layer, so every object is reported under layer 0. Empty `samplings`
// leaves the section out of the JSON altogether, which differs from passing "[]".
BuiltProject compile(const QByteArray &samplings, const QByteArray &objects = "[]")
{
    const QByteArray section = samplings.isEmpty() ? QByteArray() : ", \"samplings\": " + samplings;
    return buildProject(
        R"({"settings": {"panelWidth": 480, "panelHeight": 800}, "layers": [{"name": "trend", "objects": )" + objects
        + "}]" + section + "}");
}

ConstSamplingRecord recordOf(const QByteArray &member, uint32_t index)
{
    // There is no range check: `member` must hold at least (index + 1) * samplingRecordSize bytes.
    // The record is built on a pointer into the array's buffer, so keep the array alive and
    // unchanged while reading it.
    return ConstSamplingRecord(reinterpret_cast<const uint8_t *>(member.constData()) + index * samplingRecordSize);
}

// The first sampling leaves its counts to the compiler, the second names them itself. Two channels
// give channelCount 2, and 1440 rows x 2 channels give valueCount 2880.
TEST(SamplingTools, SamplingsCompileWithTheirChannelsAndCounts)
{
    const BuiltProject built = compile(R"([
        {"rowCount": 1440, "samplePeriod": 60, "channels": [
           {"valueAddress": 200, "valueType": 8},
           {"valueAddress": 204, "valueType": 1, "bitNumber": 3}]},
        {"rowCount": 10, "samplePeriod": 7, "valueCount": 50, "historyHours": 9, "channelCount": 21, "@0": 65}
    ])");
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    const QByteArray member = built.member("sampling.dat");
    ASSERT_EQ(size_t(member.size()), 2 * samplingRecordSize) << "stored as it is";
    const ConstSamplingRecord day = recordOf(member, 0);
    EXPECT_EQ(day.channelCount(), 2u);
    EXPECT_EQ(day.rowCount(), 1440u);
    EXPECT_EQ(day.samplePeriod(), 60u);
    EXPECT_EQ(day.valueCount(), 2880u) << "rows x channels";
    EXPECT_EQ(day.historyHours(), 24u);
    // The JSON names no type for a channel; the compiler fills this one in.
    EXPECT_EQ(day.channel(0).type(), ObjectType::condition);
    EXPECT_EQ(day.channel(0).valueAddress(), 200u);
    EXPECT_EQ(day.channel(0).valueType(), 8);
    EXPECT_EQ(day.channel(1).valueAddress(), 204u);
    EXPECT_EQ(day.channel(1).bitNumber(), 3);
    // Slots after the last given channel are still present in the record and read as zero.
    EXPECT_EQ(day.channel(2).valueAddress(), 0u);

    const ConstSamplingRecord named = recordOf(member, 1);
    // Taken as named although the sampling lists no channels; likewise valueCount stays 50 instead
    // of 10 x 21 = 210.
    EXPECT_EQ(named.channelCount(), 21u) << "named fields win";
    EXPECT_EQ(named.valueCount(), 50u);
    EXPECT_EQ(named.historyHours(), 9u);
    // "@0" sets byte 0 of its own record, which in the member is the first byte after record 0.
    EXPECT_EQ(member.at(int(samplingRecordSize)), 65) << "a raw byte";
    // The build accepts 21 channels when only the count is named; the limit of 20 shows up in
    // fault(). The value count is too low as well, but the channel count is the fault returned.
    EXPECT_EQ(named.fault(), SamplingFault::tooManyChannels);
}

// The text at `offset` of strings.dat, up to its zero byte.
QByteArray stringAt(const BuiltProject &built, uint32_t offset)
{
    const QByteArray strings = built.packedMember("strings.dat");
    // An offset past the block gives a marker text, so a wrong offset shows up as a failed
    // comparison instead of a read outside the buffer. The returned array is a copy and outlives
    // `strings`.
    return offset < uint32_t(strings.size()) ? QByteArray(strings.constData() + offset) : QByteArray("(past the end)");
}

// The trend cursor formats a channel's values by its textOffset, which
// `format` places as a value display's `format` does: each text stored once.
TEST(SamplingTools, ChannelFormatsArePlacedInTheStrings)
{
    // The first channel and the type 9 object use the same format text, the second channel has its
    // own, and the third has none.
    const BuiltProject built = compile(R"([
        {"rowCount": 10, "samplePeriod": 60, "channels": [
           {"valueAddress": 200, "valueType": 5, "decimals": 10, "format": "%i.%i °C"},
           {"valueAddress": 204, "valueType": 4, "format": "%u %%"},
           {"valueAddress": 208, "valueType": 4}]}
    ])", R"([{"type": 9, "valueAddress": 200, "valueType": 5, "format": "%i.%i °C"}])");
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    const QByteArray member = built.member("sampling.dat");
    const ConstSamplingRecord sampling = recordOf(member, 0);
    const uint32_t shared = sampling.channel(0).textOffset();
    // The degree sign is two bytes in UTF-8 JSON but the single byte B0 in the package. The
    // literal is split because "\xB0C" would be read as one longer hex escape.
    EXPECT_EQ(stringAt(built, shared), QByteArray("%i.%i \xB0" "C")) << "in the panel's character set";
    EXPECT_EQ(stringAt(built, sampling.channel(1).textOffset()), QByteArray("%u %%"));
    EXPECT_NE(sampling.channel(1).textOffset(), shared);
    EXPECT_EQ(sampling.channel(2).textOffset(), 0u) << "no format: the record's zero";
    const QByteArray objects = built.packedMember("objects.dat");
    ASSERT_GE(size_t(objects.size()), objectRecordSize);
    EXPECT_EQ(ConstObjectRecord(reinterpret_cast<const uint8_t *>(objects.constData())).textOffset(), shared)
        << "the value display and the channel share the text";
}

// Each message starts with the JSON path of the faulty element, down to the channel's field. The
// comparison uses contains, so text around the message does not matter.
TEST(SamplingTools, BadSamplingsNameTheirPath)
{
    const struct {
        const char *samplings;
        const char *message;
    } cases[] = {
        {R"([5])", "samplings[0]: a sampling is a JSON object"},
        {R"([{"rows": 5}])", "samplings[0].rows: unknown field"},
        {R"([{"channels": 3}])", "samplings[0].channels: expects an array of up to 20 channels"},
        {R"([{"channels": [[]]}])", "samplings[0].channels[0]: a channel is a JSON object"},
        {R"([{"channels": [{"valueAdress": 1}]}])", "samplings[0].channels[0].valueAdress: unknown field"},
        {R"([{"channels": [{"format": "%u", "textOffset": 4}]}])",
         "samplings[0].channels[0].format: textOffset is named already"},
        {R"([{"channels": [{"format": 7}]}])", "samplings[0].channels[0].format: expects a text"},
    };
    for (const auto &c : cases) {
        const BuiltProject built = compile(c.samplings);
        EXPECT_FALSE(built.ok) << c.samplings;
        EXPECT_TRUE(built.error.contains(QLatin1String(c.message))) << built.error.toStdString();
    }
    // Builds 21 empty channels, one more than a record can take. Unlike a named channelCount of
    // 21, a list that long stops the build.
    QByteArray many = "[{\"channels\": [";
    for (int j = 0; j < 21; ++j)
        many += QByteArray(j ? "," : "") + "{}";
    const BuiltProject built = compile(many + "]}]");
    EXPECT_FALSE(built.ok);
    EXPECT_TRUE(built.error.contains(QLatin1String("up to 20 channels"))) << built.error.toStdString();
}

TEST(SamplingTools, DocumentedSamplingsExampleCompiles)
{
    QFile page(QStringLiteral(VELA_DOCS_DIR "/project-json.md"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // Finds the first JSON block after the Samplings heading; the 8 skips the opening fence line,
    // "```json" plus its newline. The example ends at the next fence.
    const int start = text.indexOf("```json\n", text.indexOf("## Samplings")) + 8;
    const QByteArray json = text.mid(start, text.indexOf("```", start) - start);
    const BuiltProject built = buildProject(json);
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    const QByteArray member = built.member("sampling.dat");
    // The documented example must hold exactly one sampling; adding a second to the page fails
    // here.
    ASSERT_EQ(size_t(member.size()), samplingRecordSize);
    EXPECT_EQ(recordOf(member, 0).fault(), SamplingFault::none);
}

QStringList check(const QByteArray &samplings, const QByteArray &objects)
{
    const BuiltProject built = compile(samplings, objects);
    EXPECT_TRUE(built.ok) << built.error.toStdString();
    return built.skippedReferences();
}

// Record 0 is valid, with 80 x 2 = 160 values, and the others each break one rule, mostly by one:
// 159 values, a period of 86401, 4194305 values. Record 4 names 21 values to match its 21
// channels, so only the channel count is at fault.
TEST(SamplingTools, CheckReportsSamplingsNotRunAndTrendReferencesPastThem)
{
    const QStringList problems = check(R"([
        {"rowCount": 80, "samplePeriod": 10, "channels": [{}, {}]},
        {"rowCount": 80, "samplePeriod": 10, "channels": [{}, {}], "valueCount": 159},
        {"rowCount": 80, "samplePeriod": 86401},
        {"rowCount": 0, "samplePeriod": 10},
        {"rowCount": 1, "samplePeriod": 10, "channelCount": 21, "valueCount": 21},
        {"rowCount": 1, "samplePeriod": 10, "valueCount": 4194305}
    ])", R"([
        {"type": 22, "pictureRef": 5},
        {"type": 23, "pictureRef": 6},
        {"type": 24, "pictureRef": 4294967295},
        {"type": 3, "pictureRef": 6}
    ])");
    // With six records, index 5 is the last valid reference, even though the player does not run
    // that sampling. Types 22, 23 and 24 use pictureRef as a sampling index; the type 3 object
    // with the same value 6 is not reported.
    EXPECT_EQ(problems, QStringList({
        "sampling.dat record 1: valueCount 159 is below rowCount x channelCount (160); the player does not run it",
        "sampling.dat record 2: samplePeriod 86401 is outside 1..86400; the player does not run it",
        "sampling.dat record 3: rowCount is 0; the player does not run it",
        "sampling.dat record 4: channelCount 21 is above 20; the player does not run it",
        "sampling.dat record 5: valueCount 4194305 is above 4194304; the player does not run it",
        "layer 0 object 1 (record 1): sampling 6 is past sampling.dat (6 samplings)",
        "layer 0 object 2 (record 2): sampling 4294967295 is past sampling.dat (6 samplings)",
    }));
}

TEST(SamplingTools, CheckReportsTheSampleBudgetAndRecordsPastTheHundredth)
{
    QByteArray samplings = "[";
    // Records 0 and 1 ask for 3 << 20 = 3145728 values each, which is allowed singly but makes
    // 6291456 together. The other 99 records ask for one value each.
    for (int i = 0; i < 101; ++i)
        samplings += QByteArray(i ? "," : "") + R"({"rowCount": 1, "samplePeriod": 1, "valueCount": )"
            + QByteArray::number(i < 2 ? 3u << 20 : 1) + "}";
    const QStringList problems = check(samplings + "]", "[]");
    // Record 1 is left out and takes nothing from the budget, otherwise the small records after it
    // would be reported too. The record past the hundredth is covered by the line for the whole
    // member and gets none of its own.
    EXPECT_EQ(problems, QStringList({
        "sampling.dat has 101 samplings; the player runs the first 100",
        "sampling.dat record 1: its 3145728 values pass the panel's 4194304 sample values; the player does not run it",
    }));
}

} // namespace
} // namespace vela
