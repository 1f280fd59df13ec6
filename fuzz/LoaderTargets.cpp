#include "LoaderTargets.h"

#include "PanelRun.h"
#include "data/Alarming.h"
#include "data/Datapoints.h"
#include "data/Samplings.h"
#include "data/TimePrograms.h"
#include "graphics/PanelCanvas.h"
#include "graphics/PanelFont.h"
#include "graphics/PanelPicture.h"
#include "package/CalendarRecords.h"
#include "package/DatapointRecords.h"
#include "package/ScheduleRecords.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

// The base project's resource, in this static library: registered by hand,
// outside any namespace.
static void registerBaseProject()
{
    Q_INIT_RESOURCE(fuzzbase);
}

namespace vela::loaderfuzz {
namespace {

constexpr int canvasWidth = 64;    // [px] the canvas the graphics loaders draw on
constexpr int canvasHeight = 48;

QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// The system block, cleared for each input (one allocation for the run).
SystemBlock &clearedBlock()
{
    static SystemBlock block;
    std::memset(block.data(), 0, SystemBlock::size);
    return block;
}

// An archive of the given members, parsed as the runtime holds it.
ProjectArchive archiveOf(const QList<ArchiveMember> &members)
{
    ProjectArchive archive;
    for (const ArchiveMember &member : members) {
        archive.memberNames.append(member.name);
        archive.memberData.append(member.data);
    }
    archive.memberCount = uint32_t(members.size());
    return archive;
}

// The base project's archive (fuzz/base.json: every layer of the demo with
// a few objects of each kind, its scripts, alarms, time programs, samplings
// and datapoints), read once from the resource the build made, without its
// pictures and sounds: their decoders have targets of their own, and
// decoding them in every start-up would slow these targets down several
// times (a missing picture or sound is skipped as the player skips it).
const ProjectArchive &baseArchive()
{
    static const ProjectArchive base = [] {
        initResources();
        registerBaseProject();
        ProjectArchive whole, kept;
        whole.parse(ProjectArchive::readPackedFile(QStringLiteral(":/fuzz/base.dat")));
        for (int k = 0; k < whole.memberNames.size(); ++k) {
            const QString &name = whole.memberNames[k];
            if (name.endsWith(QLatin1String(".qvp")) || name.endsWith(QLatin1String(".qvs")))
                continue;
            kept.memberNames.append(name);
            kept.memberData.append(whole.memberData[k]);
        }
        kept.memberCount = uint32_t(kept.memberNames.size());
        if (kept.memberNames.indexOf(QStringLiteral("objects.dat")) < 0)
            std::abort();   // the resource is missing: every input would test nothing
        return kept;
    }();
    return base;
}

// The start-up of the base project with member `name` replaced by the input
// (stored as a packed block when the member is packed); the member moves to
// the end of the archive.
void startBaseWith(const char *name, const uint8_t *data, size_t size, bool packed)
{
    const ProjectArchive &base = baseArchive();
    const QByteArray content = packed ? storedBlock(bytesOf(data, size)) : bytesOf(data, size);
    QList<ArchiveMember> members;
    for (int k = 0; k < base.memberNames.size(); ++k)
        if (base.memberNames[k] != QLatin1String(name))
            members.append({base.memberNames[k], base.memberData[k]});
    members.append({QString::fromLatin1(name), content});
    QString error;
    const QByteArray archive = writeArchive({}, members, &error);
    if (!archive.isNull())
        runWholeStartup(reinterpret_cast<const uint8_t *>(archive.constData()), size_t(archive.size()));
}

// Performs nothing; an event index past the table must not reach it.
class CheckedEvents : public EventActions {
public:
    explicit CheckedEvents(const ProjectTables &project) : project(project) {}
    void performEvent(uint32_t eventIndex, SendBatch &) override
    {
        if (eventIndex >= project.eventCount())
            std::abort();
    }

private:
    const ProjectTables &project;
};

// The time programs over `calendarMember` and `scheduleMember`, run at
// several times of a week and through the editors' copies.
void runTimePrograms(const QByteArray &calendarMember, const QByteArray &scheduleMember)
{
    SystemBlock &block = clearedBlock();
    const PanelSettings settings;
    ProjectTables project;
    project.loadEvents(QByteArray(2 * int(eventRecordSize), '\0'));
    Datapoints datapoints(block, settings, nullptr);
    CheckedEvents events(project);
    TimePrograms programs(block, project, datapoints, events, nullptr);
    programs.loadCalendars(calendarMember);
    programs.loadSchedules(scheduleMember);
    const ManualClock clock(PanelRun::defaultClock);
    // [s] from the start: now, a minute, noon, a day, the weekend, a year, back.
    for (int64_t step : {0, 60, 1800, 86400, 5 * 86400, 365 * 86400, -400 * 86400}) {
        block.setClock(clock.localTime(PanelRun::defaultClock + step));
        if (step < 0)
            programs.requestCatchUp();
        programs.runSchedules();
    }
    for (uint32_t k = 0; k <= programs.scheduleCount(); ++k) {
        programs.copyScheduleForEditing(k);
        programs.saveScheduleCopy(k);
    }
    for (uint32_t k = 0; k <= programs.calendarCount(); ++k) {
        programs.copyCalendarForEditing(k);
        programs.saveCalendarCopy(k);
    }
    programs.runSchedules();
}

// Two calendars: every day marked, and every other day.
QByteArray fixedCalendars()
{
    QByteArray member(2 * int(calendarRecordSize), '\0');
    const CalendarRecord every(reinterpret_cast<uint8_t *>(member.data()));
    const CalendarRecord alternate(reinterpret_cast<uint8_t *>(member.data()) + calendarRecordSize);
    for (uint32_t k = 0; k < dayIndexLimit / 32; ++k) {
        every.setDayBits(k, 0xFFFFFFFFu);
        alternate.setDayBits(k, 0x55555555u);
    }
    return member;
}

// Three schedules over calendars 0, 1 and 2 (past the two above): every
// minute, noon on Mondays, and one whose entries name events past the table.
QByteArray fixedSchedules()
{
    QByteArray member(3 * int(scheduleRecordSize), '\0');
    for (int s = 0; s < 3; ++s) {
        const ScheduleRecord schedule(reinterpret_cast<uint8_t *>(member.data()) + s * scheduleRecordSize);
        schedule.setCalendarIndex(s);
        schedule.setEntryCount(2);
        schedule.setScheduleOptions(ScheduleOption::catchUp);
        schedule.setDayCode(0, DayCode::everyDay);
        schedule.setHour(0, anyHour);
        schedule.setMinute(0, anyMinute);
        schedule.setEventIndex(0, s == 2 ? 7 : 0);
        schedule.setDayCode(1, DayCode::monday);
        schedule.setHour(1, 12);
        schedule.setEventIndex(1, s == 2 ? noEventIndex : 1);
    }
    return member;
}

} // namespace

void settings(const uint8_t *data, size_t size)
{
    QString error;
    const QByteArray archive = writeArchive({}, {{QStringLiteral("settings.dat"), bytesOf(data, size)}}, &error);
    if (!archive.isNull())
        runWholeStartup(reinterpret_cast<const uint8_t *>(archive.constData()), size_t(archive.size()));
    PanelSettings parsed;
    if (parsed.load(data, size)) {
        chooseModel(parsed);
        parsed.projectName();
        for (int level = 0; level <= PanelSettings::accessLevels + 1; ++level)
            parsed.accessCode(level);
    }
}

void fonts(const uint8_t *data, size_t size)
{
    PanelFont font;
    const bool decoded = decodeFont(data, size, &font);
    if (decoded != font.isDrawable())
        std::abort();   // a decoded font can draw, a refused one is empty
    if (!decoded)
        return;
    char text[256];
    for (int k = 0; k < 255; ++k)
        text[k] = char(k + 1);
    text[255] = '\0';
    SystemBlock &block = clearedBlock();
    PanelCanvas canvas(canvasWidth, canvasHeight, block.data());
    canvas.font = &font;
    for (int orientation = 0; orientation < 4; ++orientation) {
        canvas.textOrientation = orientation;
        canvas.drawText(-font.glyphWidth / 2, canvasHeight / 2, text);
        canvas.drawText(canvasWidth - 1, canvasHeight - 1, text + 32);
    }
}

void pictures(const uint8_t *data, size_t size)
{
    static PictureTable table;
    const QString name = QStringLiteral("pic0001.qvp");
    const ProjectArchive archive = archiveOf({{name, bytesOf(data, size)}});
    loadPicture(archive, name, &table[0]);
    const PanelPicture &picture = table[0];
    if ((picture.width == 0) != (picture.pixels == nullptr) || picture.width > maxPictureSide
        || picture.height > maxPictureSide)
        std::abort();   // a picture is empty or within its limits
    SystemBlock &block = clearedBlock();
    PanelCanvas canvas(canvasWidth, canvasHeight, block.data());
    const int places[][2] = {{0, 0}, {-3, 5}, {canvasWidth / 2, canvasHeight / 3}};
    for (const auto &at : places) {
        drawPictureObject(canvas, table, archive, at[0], at[1], 0, pictureBySlot);
        drawPictureObject(canvas, table, archive, at[0], at[1], 0, pictureBySlot | 2);
        drawPictureObject(canvas, table, archive, at[0], at[1], onDemandMarker << 16 | 1, 0);
    }
    PanelPicture background;
    loadBackground(archiveOf({{backgroundName(1), bytesOf(data, size)}}), 1, 1, &background);
    copyBackground(canvas, background);
    freePicture(&table[0]);
}

void alarms(const uint8_t *data, size_t size)
{
    SystemBlock &block = clearedBlock();
    const PanelSettings settings;
    ProjectTables project;
    project.loadAlarms(bytesOf(data, size));
    ManualClock clock(PanelRun::defaultClock);
    Alarming alarming(project, block, settings, clock, nullptr);
    if (project.alarmCount() == 0)
        return;
    alarming.initAlarms();
    // The values: all clear, all set, a pattern, all clear again.
    for (int fill : {0x00, 0xFF, 0x5A, 0x00}) {
        std::memset(block.data(), fill, 64000);
        clock.advance(2000);
        alarming.evaluateAlarms();
        alarming.countBeep();
        alarming.barEntry();
    }
    if (alarming.logCount() > 0)
        alarming.acknowledgeEntry(alarming.entry(alarming.logCount() - 1).id);
    for (uint32_t group = 0; group <= alarming.groupCount(); ++group) {
        alarming.acknowledgeGroup(group);
        alarming.setEnableBits(group, 0x5555u);
        alarming.entryCount(group);
    }
    std::memset(block.data(), 0xFF, 64000);
    alarming.evaluateAlarms();
}

void datapoints(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    // The protocol bits that enable each table of datapointMembers.
    const uint32_t enabling[] = {ProtocolFlag::lonFt, ProtocolFlag::lonIp, ProtocolFlag::modbusT,
                                 ProtocolFlag::modbusT, ProtocolFlag::modbusR, ProtocolFlag::modbusR,
                                 ProtocolFlag::bacnetIp, ProtocolFlag::bacnetMstp, 0};
    static_assert(std::size(enabling) == std::size(datapointMembers), "one entry per table");
    const size_t table = data[0] % std::size(datapointMembers);
    PanelSettings settings;
    settings.setProtocolFlags(enabling[table] | (data[0] & 0x80 ? ProtocolFlag::lonFt : 0));
    const ProjectArchive archive = archiveOf(
        {{QString::fromLatin1(datapointMembers[table].memberName), storedBlock(bytesOf(data + 1, size - 1))}});
    SystemBlock &block = clearedBlock();
    Datapoints units(block, settings, nullptr);
    units.loadDatapoints(archive);
    units.applyRawDefaults();
    units.primeLonDatapoints();
    SendBatch batch(taskBatchCaps);
    const uint32_t kinds[] = {DatapointLink::bacnet, DatapointLink::modbusRr, DatapointLink::modbusTr,
                              DatapointLink::lon, 0};
    for (uint32_t kind : kinds)
        for (uint32_t index : {0u, 1u, 2u, 63u, 0xFFFFu})
            units.markForSend(batch, kind | index);
    units.flushSendBatch(batch);
}

void calendars(const uint8_t *data, size_t size)
{
    runTimePrograms(bytesOf(data, size), fixedSchedules());
}

void schedules(const uint8_t *data, size_t size)
{
    runTimePrograms(fixedCalendars(), bytesOf(data, size));
}

void samplings(const uint8_t *data, size_t size)
{
    SystemBlock &block = clearedBlock();
    ManualClock clock(PanelRun::defaultClock);
    Samplings units(block, clock, QString(), nullptr);
    units.loadSamplings(bytesOf(data, size));
    // [s] the first row, the next, a long gap, the clock back, a day.
    for (int64_t step : {8, 1, 100000, -200000, 86400}) {
        clock.advance(step * 1000);
        std::memset(block.data(), int(step & 0xFF), 4096);
        units.runSamplings();
    }
    units.applySamplingPeriods();
    units.runSamplings();
}

void strings(const uint8_t *data, size_t size)
{
    startBaseWith("strings.dat", data, size, true);
}

void objects(const uint8_t *data, size_t size)
{
    startBaseWith("objects.dat", data, size, true);
}

void layers(const uint8_t *data, size_t size)
{
    startBaseWith("layers.dat", data, size, false);
}

void events(const uint8_t *data, size_t size)
{
    startBaseWith("events.dat", data, size, true);
}

} // namespace vela::loaderfuzz
