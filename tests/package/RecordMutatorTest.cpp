// The records fuzz target's mutator (fuzz/RecordMutator): its archives stay
// whole, its changes stay inside one record and land in every table.
#include "RecordMutator.h"

#include "package/AlarmRecords.h"
#include "package/BlockCodec.h"
#include "package/CalendarRecords.h"
#include "package/DatapointRecords.h"
#include "package/EventRecords.h"
#include "package/PanelSettings.h"
#include "package/SamplingRecords.h"
#include "package/ScheduleRecords.h"
#include "package/ScreenRecords.h"
#include "package/ScriptRecords.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace vela {
namespace {

// Two events of three actions each.
QByteArray testEvents()
{
    // Zero fill leaves each other field at 0, so only the two count bytes differ from an empty
    // table; for e = 1 the byte written is one whole record past the first.
    QByteArray events(2 * int(eventRecordSize), '\0');
    for (int e = 0; e < 2; ++e)
        events[e * int(eventRecordSize) + int(EventOffset::actionCount)] = 3;
    return events;
}

// Builds the archive the tests start from. It needs a member for each table the mutator knows,
// since the first test expects every one of them to change, plus other.bin, which must come
// through untouched. Packed members go through packBlock and the rest are plain bytes; the member
// table in the first test has to agree with that choice. The 13 given for strings.dat counts both
// zero bytes (6 + 7), because without a length the array would end at the first one.
QByteArray testArchive()
{
    QString error;
    const QByteArray archive = writeArchive(
        {480, 272, 6, 0},
        {{"settings.dat", QByteArray(int(settingsMemberSize), '\0')},
         {"strings.dat", BlockCodec::packBlock(QByteArray("first\0second\0", 13))},
         {"objects.dat", BlockCodec::packBlock(QByteArray(3 * int(objectRecordSize), '\0'))},
         {"layers.dat", QByteArray(2 * int(layerRecordSize), '\0')},
         {"script.dat", BlockCodec::packBlock(QByteArray(int(scriptRecordSize), '\0'))},
         {"scriptcmd.dat", BlockCodec::packBlock(QByteArray(4 * int(scriptCommandSize), '\0'))},
         {"events.dat", BlockCodec::packBlock(testEvents())},
         {"dpraw.dat", BlockCodec::packBlock(QByteArray(2 * int(rawDatapointSize), '\0'))},
         {"dplonft.dat", BlockCodec::packBlock(QByteArray(2 * int(lonDatapointSize), '\0'))},
         {"dpmodRR.dat", BlockCodec::packBlock(QByteArray(2 * int(modbusDatapointSize), '\0'))},
         {"dpbacms.dat", BlockCodec::packBlock(QByteArray(2 * int(bacnetDatapointSize), '\0'))},
         {"alarming.dat", BlockCodec::packBlock(QByteArray(2 * int(alarmRecordSize), '\0'))},
         {"calendar.dat", QByteArray(2 * int(calendarRecordSize), '\0')},
         {"schedule.dat", QByteArray(2 * int(scheduleRecordSize), '\0')},
         {"sampling.dat", QByteArray(2 * int(samplingRecordSize), '\0')},
         {"other.bin", "kept as it is"}},
        &error);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
    // function that returns the archive.
    EXPECT_FALSE(archive.isNull()) << error.toStdString();
    return archive;
}

// [bytes] an archive limit none of these archives reaches.
constexpr size_t maxArchive = 1 << 24;

// The unpacked content of a member.
QByteArray content(const ProjectArchive &archive, const char *name, bool packed)
{
    // The flag has to match how the member was written in testArchive: one reader unpacks a block,
    // the other hands out the bytes as they are stored.
    return packed ? archive.readPackedMember(QLatin1String(name)) : archive.readMember(QLatin1String(name));
}

// Compares each member before and after one mutation, byte by byte, and asks that the span from
// first to last difference lies in a single record of a single member.
TEST(RecordMutator, ChangesStayInsideOneRecordOfAKnownMember)
{
    struct Member {
        const char *name;
        bool packed;
        // The unit a change may not cross, in bytes of unpacked content.
        size_t recordSize;
    };
    // Each member of testArchive but other.bin, which is checked by its content. The strings have
    // no fixed record size, so their whole 13-byte block counts as one record.
    const Member members[] = {{"settings.dat", false, settingsMemberSize},
                              {"layers.dat", false, layerRecordSize},
                              {"objects.dat", true, objectRecordSize},
                              {"script.dat", true, scriptRecordSize},
                              {"scriptcmd.dat", true, scriptCommandSize},
                              {"events.dat", true, eventRecordSize},
                              {"dpraw.dat", true, rawDatapointSize},
                              {"dplonft.dat", true, lonDatapointSize},
                              {"dpmodRR.dat", true, modbusDatapointSize},
                              {"dpbacms.dat", true, bacnetDatapointSize},
                              {"alarming.dat", true, alarmRecordSize},
                              {"calendar.dat", false, calendarRecordSize},
                              {"schedule.dat", false, scheduleRecordSize},
                              {"sampling.dat", false, samplingRecordSize},
                              {"strings.dat", true, 13}};
    const QByteArray original = testArchive();
    ProjectArchive before;
    ASSERT_EQ(before.parse(original), PackageStatus::Loaded);
    // The fixed seed makes a failing run repeatable. The generator lives outside the loop, as
    // seeding it in each run would repeat the same mutation 800 times.
    std::mt19937 random(20261215);
    std::map<std::string, int> changedMembers;
    for (int run = 0; run < 800; ++run) {
        // A fresh load in each run keeps changes from adding up; with a reused mutator the
        // differences of several mutations would be taken for one.
        RecordMutator mutator;
        ASSERT_TRUE(mutator.load(original));
        mutator.mutate(random);
        ProjectArchive after;
        ASSERT_EQ(after.parse(mutator.archive(maxArchive)), PackageStatus::Loaded) << "run " << run;
        ASSERT_EQ(after.memberNames, before.memberNames);
        EXPECT_EQ(after.readMember("other.bin"), "kept as it is");
        int changed = 0;
        for (const Member &m : members) {
            const QByteArray old = content(before, m.name, m.packed);
            const QByteArray now = content(after, m.name, m.packed);
            // Must stop the test on a mismatch, since the loop below indexes both arrays by the
            // old size.
            ASSERT_EQ(now.size(), old.size()) << m.name << " run " << run;
            // Both stay -1 while no byte differs, which later marks the member as unchanged.
            int first = -1, last = -1;
            for (int k = 0; k < old.size(); ++k)
                if (old[k] != now[k]) {
                    last = k;
                    first = first < 0 ? k : first;
                }
            if (first < 0)
                continue;
            ++changed;
            ++changedMembers[m.name];
            // Equal quotients mean the same record: with 128-byte records, differences at 130 and
            // 250 both give 1, while 120 and 130 give 0 and 1 and fail.
            EXPECT_EQ(size_t(first) / m.recordSize, size_t(last) / m.recordSize) << m.name << " run " << run;
        }
        // At most one, not exactly one: a run that leaves every byte as it was is accepted.
        EXPECT_LE(changed, 1) << "run " << run;
    }
    // Without this the test would also pass for a mutator that changes nothing. A name never
    // counted is created here with 0 and fails.
    for (const Member &m : members)
        EXPECT_GT(changedMembers[m.name], 0) << m.name;
}

// Alarm texts may name a block address: the mutator writes such texts.
TEST(RecordMutator, WritesAlarmTextsThatNameAnAddress)
{
    const QByteArray original = testArchive();
    std::mt19937 random(20261216);
    // Counts alarm records over all runs. The original alarm table is all zero bytes, so a "%["
    // found later can only come from the mutator.
    int addressTexts = 0;
    for (int run = 0; run < 1500; ++run) {
        RecordMutator mutator;
        ASSERT_TRUE(mutator.load(original));
        mutator.mutate(random);
        ProjectArchive after;
        ASSERT_EQ(after.parse(mutator.archive(maxArchive)), PackageStatus::Loaded);
        const QByteArray alarms = after.readPackedMember(QStringLiteral("alarming.dat"));
        for (size_t g = 0; g < size_t(alarms.size()) / alarmRecordSize; ++g) {
            const QByteArray group = alarms.mid(int(g * alarmRecordSize), int(alarmRecordSize));
            // The search covers the 512 bytes from the start of the texts and adds 0 or 1, so a
            // record with several such texts still counts once.
            addressTexts += group.mid(int(AlarmOffset::alarmTexts), 512).contains("%[");
        }
    }
    EXPECT_GT(addressTexts, 0);
}

// The actions inside an event are object records: the mutator changes their
// fields, mostly in the actions the event counts.
TEST(RecordMutator, ChangesTheActionsInsideEvents)
{
    const QByteArray original = testArchive();
    // Equals the unpacked events.dat of the original archive, as testArchive fills that member
    // from the same function.
    const QByteArray events = testEvents();
    std::mt19937 random(20261217);
    int countedActions = 0, laterActions = 0;
    for (int run = 0; run < 1500; ++run) {
        RecordMutator mutator;
        ASSERT_TRUE(mutator.load(original));
        mutator.mutate(random);
        ProjectArchive after;
        ASSERT_EQ(after.parse(mutator.archive(maxArchive)), PackageStatus::Loaded);
        const QByteArray now = after.readPackedMember(QStringLiteral("events.dat"));
        ASSERT_EQ(now.size(), events.size());
        // Looks for the first changed byte that lies in an action; the break makes each run count
        // at most once, however many bytes changed.
        for (int k = 0; k < now.size(); ++k) {
            const size_t within = size_t(k) % eventRecordSize;
            if (now[k] == events[k] || within < eventActionOffset)
                continue;
            // With 128-byte object records, a change 300 bytes into the actions is in action 2,
            // one of the three counted; 400 bytes in is action 3, a later one.
            const size_t action = (within - eventActionOffset) / objectRecordSize;
            (action < 3 ? countedActions : laterActions) += 1;
            break;
        }
    }
    EXPECT_GT(countedActions, 0);
    // Actions past the event's count must be reached as well, though less often.
    EXPECT_GT(laterActions, 0);
    EXPECT_GT(countedActions, laterActions);
}

// A changed packed member is written as a stored block (no encoder run)
// while the archive fits the limit, and packed again when it would not:
// both unpack to the same records.
TEST(RecordMutator, StoresChangedMembersUnlessTheArchiveWouldNotFit)
{
    const QByteArray original = testArchive();
    std::mt19937 random(20261218);
    int storedRuns = 0;
    for (int run = 0; run < 200; ++run) {
        RecordMutator mutator;
        ASSERT_TRUE(mutator.load(original));
        mutator.mutate(random);
        const QByteArray stored = mutator.archive(maxArchive);
        if (stored.size() <= original.size())
            continue;   // only a member that is not packed changed
        ++storedRuns;
        // One byte less than the stored form needs is the tightest limit that rules it out, so
        // this call has to pack. No mutation happens between the two calls, so both archives hold
        // the same records.
        const QByteArray packed = mutator.archive(size_t(stored.size()) - 1);
        EXPECT_LT(packed.size(), stored.size()) << "run " << run;
        ProjectArchive fromStored, fromPacked;
        ASSERT_EQ(fromStored.parse(stored), PackageStatus::Loaded);
        ASSERT_EQ(fromPacked.parse(packed), PackageStatus::Loaded);
        for (const QString &name : fromStored.memberNames)
            EXPECT_EQ(fromStored.readPackedMember(name), fromPacked.readPackedMember(name)) << "run " << run;
    }
    // Runs skipped above check nothing, so at least 51 of the 200 have to get this far.
    EXPECT_GT(storedRuns, 50);
}

TEST(RecordMutator, RefusesWhatIsNotAWholeArchive)
{
    RecordMutator mutator;
    const QByteArray archive = testArchive();
    // A single missing byte at the end is enough to be refused.
    EXPECT_FALSE(mutator.load(archive.left(archive.size() - 1)));
    EXPECT_FALSE(mutator.load(QByteArray("not an archive")));
    QString error;
    // Here the container is well formed but has none of the record tables, so there is nothing to
    // mutate and load reports failure.
    EXPECT_FALSE(mutator.load(writeArchive({}, {{"other.bin", "no records"}}, &error)));
}

} // namespace
} // namespace vela
