// The samplings: loading (times, period words, channels, the records that
// are not run), rows stored by the host clock, the ring moving on and
// restarting, the clock that is not set, the typed reads of the channels,
// and the periods applied on the panel with the rewrite of the working file
// (whole or not at all).
#include "TraceRecorder.h"
#include "data/Samplings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace vela {
namespace {

constexpr int64_t loadTime = 1765711800;   // 2025-12-14 11:30:00 UTC
constexpr uint32_t firstAddress = 1000;    // channel j reads the 32-bit word at 1000 + 4 j

struct Shape {
    uint32_t channels, rows, period, values;
};

QByteArray samplingRecord(Shape shape, uint32_t address = firstAddress)
{
    std::vector<uint8_t> bytes(samplingRecordSize);
    const SamplingRecord sampling(bytes.data());
    sampling.setChannelCount(shape.channels);
    sampling.setHistoryHours(2);
    sampling.setRowCount(shape.rows);
    sampling.setSamplePeriod(shape.period);
    sampling.setValueCount(shape.values);
    for (uint32_t j = 0; j < maxSamplingChannels; ++j) {
        sampling.channel(j).setValueAddress(address + 4 * j);
        sampling.channel(j).setValueType(uint8_t(ValueType::unsigned32));
    }
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

class SamplingsTest : public ::testing::Test {
protected:
    SamplingsTest() : clock(loadTime), samplings(block, clock, dir.filePath("sampling.dat"), &trace) {}

    const SamplingState &state(uint32_t i = 0) const { return samplings.states().at(i); }
    // Channel j's value of row `row` of sampling 0.
    uint32_t sample(uint32_t row, uint32_t j = 0) const { return state().samples.at(row * state().channelCount + j); }

    // The clock at `seconds` after the load, the channels' words at
    // `value` and `value` + 1000, and one run of the task.
    bool runAt(int64_t seconds, uint32_t value = 0)
    {
        clock.set(loadTime + seconds);
        block.setU32(firstAddress, value);
        block.setU32(firstAddress + 4, value + 1000);
        return samplings.runSamplings();
    }

    void writeWorkingFile(const QByteArray &bytes)
    {
        QFile file(dir.filePath("sampling.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray workingFile() const
    {
        QFile file(dir.filePath("sampling.dat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    SystemBlock block;
    ManualClock clock;
    TraceRecorder trace{TraceKind::samples};
    Samplings samplings;
};

TEST_F(SamplingsTest, LoadingStartsEverySamplingEmptyEightSecondsAhead)
{
    samplings.loadSamplings(samplingRecord({2, 80, 10, 200}) + samplingRecord({1, 5, 60, 5}, 2000)
                            + QByteArray(100, '\x55'));   // a partial record is not one
    ASSERT_EQ(samplings.samplingCount(), 2u);
    const SamplingState &first = state(0);
    EXPECT_EQ(first.channelCount, 2u);
    EXPECT_EQ(first.rowCount, 80u);
    EXPECT_EQ(first.samplePeriod, 10u);
    EXPECT_EQ(first.historySeconds, 7200u);
    EXPECT_EQ(first.firstRowTime, uint32_t(loadTime + 8));
    EXPECT_EQ(first.nextSampleTime, uint32_t(loadTime + 8 - 10));
    EXPECT_EQ(first.endTime, uint32_t(loadTime + 8 + 800));
    EXPECT_EQ(first.currentRow, 0u);
    EXPECT_EQ(first.utcOffset, 0) << "the tests run in UTC";
    EXPECT_EQ(first.samples, std::vector<uint32_t>(200, noSample));
    ASSERT_EQ(first.channels.size(), 2u);
    EXPECT_EQ(first.channels[1].valueAddress, firstAddress + 4);
    EXPECT_EQ(first.channels[1].valueType, ValueType::unsigned32);
    EXPECT_EQ(state(1).channels.at(0).valueAddress, 2000u);
    EXPECT_EQ(block.u32(SystemAddress::samplingPeriod), 10u);
    EXPECT_EQ(block.u32(SystemAddress::samplingPeriod + 4), 60u);
    EXPECT_EQ(block.u32(SystemAddress::samplingPeriod + 8), 0u);
}

// Records the task cannot run keep their index (trend views name samplings
// by index) with an empty state, and never store a row.
TEST_F(SamplingsTest, RecordsOutOfBoundsAreNotRun)
{
    const std::vector<Shape> shapes = {
        {21, 10, 10, 1000},        // more than 20 channels
        {2, 0, 10, 100},           // no rows
        {2, 10, 0, 100},           // no period
        {2, 10, 86401, 100},       // a period longer than a day
        {2, 80, 10, 159},          // fewer values than rows x channels
        {1, 10, 10, maxSampleValues + 1},
        {2, 80, 10, 160},          // the only one that runs
    };
    QByteArray member;
    for (const Shape &shape : shapes)
        member += samplingRecord(shape);
    samplings.loadSamplings(member);
    ASSERT_EQ(samplings.samplingCount(), shapes.size());
    for (uint32_t i = 0; i + 1 < shapes.size(); ++i) {
        EXPECT_EQ(state(i).rowCount, 0u) << "record " << i;
        EXPECT_TRUE(state(i).samples.empty()) << "record " << i;
        EXPECT_EQ(block.u32(SystemAddress::samplingPeriod + 4 * i), shapes[i].period) << "record " << i;
    }
    runAt(8, 7);
    EXPECT_EQ(trace.events, std::vector<std::string>{"sample 6 0"});
    EXPECT_EQ(state(6).samples.at(0), 7u);
}

TEST_F(SamplingsTest, OnlyTheFirstHundredRecordsAndTheSampleBudgetAreLoaded)
{
    QByteArray member;
    for (int i = 0; i < 101; ++i)
        member += samplingRecord({1, 2, 10, 2});
    samplings.loadSamplings(member);
    EXPECT_EQ(samplings.samplingCount(), maxSamplings);
    EXPECT_EQ(block.u32(SystemAddress::samplingPeriod + 4 * 99), 10u);
    EXPECT_EQ(block.u32(SystemAddress::keyboardState), 0u) << "the 101st period word would be the keyboard's";

    // Two buffers of the whole budget: the second is not run.
    samplings.loadSamplings(samplingRecord({1, 10, 10, maxSampleValues}) + samplingRecord({1, 10, 10, 10}));
    EXPECT_EQ(state(0).samples.size(), size_t(maxSampleValues));
    EXPECT_EQ(state(1).rowCount, 0u);
}

TEST_F(SamplingsTest, TheFirstRowComesEightSecondsAfterLoadingAndOnePerPeriodAfter)
{
    samplings.loadSamplings(samplingRecord({2, 80, 10, 160}));
    EXPECT_FALSE(runAt(7, 1));
    EXPECT_TRUE(trace.events.empty());
    EXPECT_EQ(sample(0), noSample);
    EXPECT_TRUE(runAt(8, 2)) << "a run that stores a row says so";
    EXPECT_FALSE(runAt(9, 3));
    EXPECT_FALSE(runAt(17, 4));
    EXPECT_TRUE(runAt(18, 5));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"sample 0 0", "sample 0 1"}));
    EXPECT_EQ(sample(0, 0), 2u);
    EXPECT_EQ(sample(0, 1), 1002u);
    EXPECT_EQ(sample(1, 0), 5u);
    EXPECT_EQ(sample(1, 1), 1005u);
    EXPECT_EQ(sample(2, 0), noSample);
    EXPECT_EQ(state().currentRow, 1u);
    EXPECT_EQ(state().nextSampleTime, uint32_t(loadTime + 18));
    EXPECT_FALSE(state().due);
}

// With a period shorter than the 8 s before the first row, the next row's
// time lies ahead at the first run: the unsigned difference makes it due at
// once, and the row, before the ring's first, restarts the ring on the last
// whole period.
TEST_F(SamplingsTest, APeriodShorterThanTheStartDelayRestartsAtTheFirstRun)
{
    samplings.loadSamplings(samplingRecord({1, 10, 2, 10}));
    runAt(5, 9);
    EXPECT_EQ(trace.events, std::vector<std::string>{"sample 0 0"});
    EXPECT_EQ(state().firstRowTime, uint32_t(loadTime + 4));
    EXPECT_EQ(state().nextSampleTime, uint32_t(loadTime + 4));
    EXPECT_EQ(sample(0), 9u);
    runAt(6, 10);
    EXPECT_EQ(state().currentRow, 1u);
    EXPECT_EQ(sample(1), 10u);
}

// R = 80 rows, 2 channels, 160 values: row 80 drops 10 rows, rows 10..79
// move to 0..69, 70..79 are empty, and the new row is written at 70.
TEST_F(SamplingsTest, ARowPastTheRingDropsAnEighthOfIt)
{
    samplings.loadSamplings(samplingRecord({2, 80, 10, 160}));
    for (uint32_t row = 0; row < 80; ++row)
        runAt(8 + 10 * row, row);
    ASSERT_EQ(sample(79), 79u);
    runAt(8 + 10 * 80, 500);
    for (uint32_t row = 0; row < 70; ++row) {
        EXPECT_EQ(sample(row, 0), row + 10) << "row " << row;
        EXPECT_EQ(sample(row, 1), row + 1010) << "row " << row;
    }
    EXPECT_EQ(sample(70, 0), 500u);
    EXPECT_EQ(sample(70, 1), 1500u);
    for (uint32_t row = 71; row < 80; ++row)
        EXPECT_EQ(sample(row), noSample) << "row " << row;
    EXPECT_EQ(state().currentRow, 70u);
    EXPECT_EQ(state().firstRowTime, uint32_t(loadTime + 8 + 100));
    EXPECT_EQ(state().endTime, uint32_t(loadTime + 8 + 100 + 800));
    EXPECT_EQ(trace.events.back(), "sample 0 70");
}

// A gap that would drop more than a quarter of the buffer's values starts
// the ring again at the new row.
TEST_F(SamplingsTest, ALongGapRestartsTheRing)
{
    samplings.loadSamplings(samplingRecord({2, 80, 10, 160}));
    runAt(8, 1);
    runAt(8 + 10 * 100, 2);   // row 100: 30 rows x 2 channels > 160 / 4
    EXPECT_EQ(state().firstRowTime, uint32_t(loadTime + 1000)) << "the row time on the last whole period";
    EXPECT_EQ(state().currentRow, 0u);
    EXPECT_EQ(sample(0), 2u);
    EXPECT_EQ(std::count(state().samples.begin(), state().samples.end(), noSample), 158);
}

TEST_F(SamplingsTest, ARowTimeBeforeTheFirstRowRestartsTheHistory)
{
    samplings.loadSamplings(samplingRecord({1, 80, 60, 80}));
    runAt(8, 1);
    runAt(68, 2);
    ASSERT_EQ(sample(1), 2u);
    runAt(-3600, 3);   // the clock set back an hour
    const uint32_t rowTime = uint32_t(loadTime - 3600) - uint32_t(loadTime - 3600) % 60;
    EXPECT_EQ(state().firstRowTime, rowTime);
    EXPECT_EQ(state().endTime, rowTime + 80 * 60);
    EXPECT_EQ(state().currentRow, 0u);
    EXPECT_EQ(sample(0), 3u);
    EXPECT_EQ(sample(1), noSample);
}

// The task rests while no row can be due within the margin: the first row
// 8 s after loading, then one per 10 s period (each case after its run).
TEST_F(SamplingsTest, RestsUntilARowIsNear)
{
    samplings.loadSamplings(samplingRecord({1, 10, 10, 100}));
    const struct {
        int64_t seconds;   // after the load
        bool resting;
    } cases[] = {{0, true}, {4, true}, {5, false}, {7, false}, {8, true}, {14, true}, {15, false}, {18, true}};
    for (const auto &c : cases) {
        runAt(c.seconds);
        EXPECT_EQ(samplings.restingFor(3), c.resting) << c.seconds << " s";
    }
    clock.set(1262304000);   // 2010: no row ever
    EXPECT_TRUE(samplings.restingFor(3));
}

TEST_F(SamplingsTest, AClockIn2010StoresNothing)
{
    clock.set(1262304000);   // 2010-01-01
    samplings.loadSamplings(samplingRecord({1, 10, 1, 10}));
    for (int64_t second = 0; second < 100; ++second) {
        clock.set(1262304000 + second);
        EXPECT_FALSE(samplings.runSamplings());
    }
    EXPECT_TRUE(trace.events.empty());
    EXPECT_EQ(state().samples, std::vector<uint32_t>(10, noSample));
}

// The bit and number types read as the system block reads them; the hex,
// text and other codes read 0.
TEST_F(SamplingsTest, ChannelsReadTheBitAndNumberTypes)
{
    block.setU32(2000, 0x8081FF85);
    const struct {
        uint8_t type;
        uint8_t bit;
        uint32_t value;
    } cases[] = {
        {ValueType::singleBit, 2, 1},          {ValueType::singleBit, 3, 0},
        {ValueType::unsigned8, 0, 0x85},       {ValueType::signed8, 0, 0xFFFFFF85},
        {ValueType::unsigned16, 0, 0xFF85},    {ValueType::signed16, 0, 0xFFFFFF85},
        {ValueType::unsigned32, 0, 0x8081FF85}, {ValueType::signed32, 0, 0x8081FF85},
        {ValueType::float32, 0, 0x8081FF85},   {ValueType::signed8Alt, 0, 0xFFFFFF85},
        {ValueType::hex8, 0, 0},               {ValueType::hex32, 0, 0},
        {ValueType::text, 0, 0},               {ValueType::unsigned8Alt, 0, 0},
        {ValueType::bcdTime, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(samplings.readValue({2000, c.bit, c.type}), c.value) << "type " << int(c.type);
}

class SamplingPeriodsTest : public SamplingsTest {
protected:
    void SetUp() override
    {
        loaded = samplingRecord({1, 80, 10, 80}) + samplingRecord({1, 80, 30, 80});
        samplings.loadSamplings(loaded);
        runAt(8, 42);
        ASSERT_EQ(sample(0), 42u);
    }
    void askPeriod(uint32_t i, uint32_t period) { block.setU32(SystemAddress::samplingPeriod + 4 * i, period); }

    QByteArray loaded;
};

TEST_F(SamplingPeriodsTest, PeriodsOutsideADayOrUnchangedHaveNoEffect)
{
    writeWorkingFile(loaded);
    for (uint32_t period : {0u, 100000u, 10u}) {
        askPeriod(0, period);
        samplings.applySamplingPeriods();
        EXPECT_EQ(state().samplePeriod, 10u) << period;
        EXPECT_EQ(sample(0), 42u) << period;
        EXPECT_EQ(workingFile(), loaded) << period;
    }
}

TEST_F(SamplingPeriodsTest, WithoutAWorkingFileNothingChanges)
{
    askPeriod(0, 20);
    samplings.applySamplingPeriods();
    EXPECT_EQ(state().samplePeriod, 10u);
    EXPECT_EQ(sample(0), 42u);
    EXPECT_FALSE(QFile::exists(dir.filePath("sampling.dat")));
}

// The changed sampling takes its record from the working file (here with
// another channel address), the new period, and starts again empty; the
// file gets every record, with what lay past them kept.
TEST_F(SamplingPeriodsTest, AChangedPeriodRestartsTheSamplingAndRewritesTheFile)
{
    const QByteArray tail("tail bytes");
    writeWorkingFile(samplingRecord({1, 80, 10, 80}, 3000) + samplingRecord({1, 80, 30, 80}) + tail);
    clock.set(loadTime + 100);
    askPeriod(0, 20);
    samplings.applySamplingPeriods();
    EXPECT_EQ(state().samplePeriod, 20u);
    EXPECT_EQ(state().channels.at(0).valueAddress, 3000u);
    EXPECT_EQ(state().samples, std::vector<uint32_t>(80, noSample));
    EXPECT_EQ(state().firstRowTime, uint32_t(loadTime + 108));
    EXPECT_EQ(state().nextSampleTime, uint32_t(loadTime + 88));
    EXPECT_EQ(state().endTime, uint32_t(loadTime + 108 + 1600));
    EXPECT_EQ(state(1).firstRowTime, uint32_t(loadTime + 8)) << "sampling 1 goes on";

    QByteArray expected = samplingRecord({1, 80, 20, 80}, 3000) + samplingRecord({1, 80, 30, 80}) + tail;
    EXPECT_EQ(workingFile(), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sampling.dat"});
}

// A write that fails half-way (the file size limit) keeps the old file
// whole and leaves no temporary file beside it.
TEST_F(SamplingPeriodsTest, AFailingRewriteKeepsTheOldFile)
{
    const QByteArray old = loaded + QByteArray(int(samplingRecordSize), '\x11');
    writeWorkingFile(old);
    askPeriod(0, 45);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = samplingRecordSize;   // the changed first record, a third of the new file
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    samplings.applySamplingPeriods();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(state(0).samplePeriod, 45u) << "the panel runs with the new period";
    EXPECT_EQ(workingFile(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sampling.dat"});
}

} // namespace
} // namespace vela
