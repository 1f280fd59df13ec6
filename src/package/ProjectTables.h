// The loaded project: the string block and the object, layer, script, alarm
// and event records as the start-up reads them from the package, and the
// counts taken from them and from the member list. Each start-up step loads
// one member here and computes its count once; from then on the units read
// through the const accessors. A missing or damaged member is an empty table
// with a count of 0, and a partial last record is not a record.
//
// A few record fields are written at run time by design (ScreenRecords.h and
// ScriptRecords.h name them: the layers' return and dialog fields, the
// objects' animation, condition and list state, the scripts' run state). The
// units that write them (renderer, touch task, screen actions, script engine)
// take the tables non-const and reach those records through
// runtimeRecords(), runtimeScript() and runtimeScripts(); every other use
// reads.
#pragma once

#include "package/AlarmRecords.h"
#include "package/EventRecords.h"
#include "package/ScreenRecords.h"
#include "package/ScriptRecords.h"

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vela {

// The script tables as the script engine runs them: the headers in place,
// the commands read only.
struct ScriptBytes {
    uint8_t *headers;
    size_t headerBytes;
    const uint8_t *commands;
    size_t commandBytes;
};

class ProjectTables {
public:
    // The start-up steps, in the order of the start sequence. Each takes the
    // member as read (a null array when it is missing) and replaces what an
    // earlier call loaded.
    // Counts the member names: containing ".qvp" a picture, else ".qvf" a
    // font, else ".tsc" a screen-saver slide.
    void countMembers(const QStringList &memberNames);
    void loadStrings(const QByteArray &member);
    void loadObjects(const QByteArray &member);
    void loadLayers(const QByteArray &member);
    void loadScripts(const QByteArray &headers, const QByteArray &commands);
    void loadAlarms(const QByteArray &member);
    void loadEvents(const QByteArray &member);

    // Bounded lookups of layers, objects and strings, read only.
    ConstScreenTables screens() const { return ConstScreenTables(&objects, &layers, &strings); }
    // The last layer index: the standby layer, and lastLayer - 1 the PIN
    // pop-up (lastLayerFor: 0 without layers or with more than 4097).
    uint32_t lastLayer() const { return lastLayer_; }
    uint32_t stringCount() const { return stringCount_; }   // zero bytes in the string block
    uint32_t scriptCount() const { return scriptCount_; }
    uint32_t alarmCount() const { return alarmCount_; }
    uint32_t eventCount() const { return eventCount_; }
    uint32_t pictureFileCount() const { return pictureFileCount_; }
    uint32_t fontFileCount() const { return fontFileCount_; }
    uint32_t saverFileCount() const { return saverFileCount_; }
    // Event record `index`, only when it lies inside the table.
    std::optional<ConstEventRecord> event(uint32_t index) const;
    // Alarm group record `index`, only when it lies inside the table.
    std::optional<ConstAlarmRecord> alarm(uint32_t index) const { return alarmAt(alarms, index); }

    // The layer and object records for the units that write their run-time
    // fields.
    ScreenTables runtimeRecords() { return ScreenTables(&objects, &layers, &strings); }
    // Script header `index` for its run state, only when inside the table.
    std::optional<ScriptRecord> runtimeScript(uint32_t index);
    // Both script tables for the engine, which keeps the pointers: they stay
    // valid until the next loadScripts or the end of the tables.
    ScriptBytes runtimeScripts();

private:
    QByteArray strings;
    QByteArray objects;
    QByteArray layers;
    QByteArray scripts;
    QByteArray scriptCommands;
    QByteArray alarms;
    QByteArray events;
    uint32_t lastLayer_ = 0;
    uint32_t stringCount_ = 0;
    uint32_t scriptCount_ = 0;
    uint32_t alarmCount_ = 0;
    uint32_t eventCount_ = 0;
    uint32_t pictureFileCount_ = 0;
    uint32_t fontFileCount_ = 0;
    uint32_t saverFileCount_ = 0;
};

} // namespace vela
