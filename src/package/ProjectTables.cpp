/*
 * Keeps private copies of the package members and derives the counts from them. A load replaces
 * its bytes and refreshes any count taken from them in the same call, so the lookups can check an
 * index against the stored count alone. Records and pointers handed out lie directly in these
 * arrays, so a later load of the same table invalidates them.
 */
#include "package/ProjectTables.h"

#include "package/AlarmRecords.h"

namespace vela {
namespace {

// Whole records of `recordSize` bytes in `table`.
uint32_t recordCount(const QByteArray &table, size_t recordSize)
{
    // Integer division drops a partial tail: 300 bytes of 128-byte records give 2, and a null
    // array gives 0.
    return uint32_t(size_t(table.size()) / recordSize);
}

// The member as an array of the tables' own: records are written in place and
// the script engine keeps pointers into its tables, so no later data() may
// detach an array and move its bytes.
QByteArray ownArray(const QByteArray &member)
{
    QByteArray table = member;
    // The assignment above only shares the caller's bytes; detaching makes the copy now, before a
    // pointer into the table exists.
    table.detach();
    return table;
}

} // namespace

void ProjectTables::countMembers(const QStringList &memberNames)
{
    pictureFileCount_ = 0;
    fontFileCount_ = 0;
    saverFileCount_ = 0;
    for (const QString &name : memberNames) {
        // The match is case-sensitive and anywhere in the name, and the first hit wins:
        // "a.qvp.tsc" counts as a picture only.
        if (name.contains(QLatin1String(".qvp")))
            ++pictureFileCount_;
        else if (name.contains(QLatin1String(".qvf")))
            ++fontFileCount_;
        else if (name.contains(QLatin1String(".tsc")))
            ++saverFileCount_;
    }
}

void ProjectTables::loadStrings(const QByteArray &member)
{
    strings = ownArray(member);
    // An unterminated tail is not counted: the bytes "ab", zero, "c" give 1.
    stringCount_ = uint32_t(strings.count('\0'));
}

void ProjectTables::loadObjects(const QByteArray &member)
{
    objects = ownArray(member);
}

void ProjectTables::loadLayers(const QByteArray &member)
{
    layers = ownArray(member);
    lastLayer_ = lastLayerFor(size_t(layers.size()));
}

void ProjectTables::loadScripts(const QByteArray &headers, const QByteArray &commands)
{
    scripts = ownArray(headers);
    scriptCommands = ownArray(commands);
    scriptCount_ = recordCount(scripts, scriptRecordSize);
}

void ProjectTables::loadAlarms(const QByteArray &member)
{
    alarms = ownArray(member);
    alarmCount_ = recordCount(alarms, alarmRecordSize);
}

void ProjectTables::loadEvents(const QByteArray &member)
{
    events = ownArray(member);
    eventCount_ = recordCount(events, eventRecordSize);
}

std::optional<ConstEventRecord> ProjectTables::event(uint32_t index) const
{
    if (index >= eventCount_)
        return std::nullopt;
    return ConstEventRecord(reinterpret_cast<const uint8_t *>(events.constData()) + size_t(index) * eventRecordSize);
}

std::optional<ScriptRecord> ProjectTables::runtimeScript(uint32_t index)
{
    if (index >= scriptCount_)
        return std::nullopt;
    // data() leaves the bytes in place only while no other QByteArray shares them.
    return ScriptRecord(reinterpret_cast<uint8_t *>(scripts.data()) + size_t(index) * scriptRecordSize);
}

ScriptBytes ProjectTables::runtimeScripts()
{
    return {reinterpret_cast<uint8_t *>(scripts.data()), size_t(scripts.size()),
            reinterpret_cast<const uint8_t *>(scriptCommands.constData()), size_t(scriptCommands.size())};
}

} // namespace vela
