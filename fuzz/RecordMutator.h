// Structure-aware mutation of an unpacked project archive for the records
// fuzz target: the settings, screen, script header and command, event (with
// the action objects inside each event), alarm, calendar, schedule, sampling
// and datapoint members are unpacked, a record and a field are picked from
// the record tables (RecordFields.h) and the field is set to a value that tends to break bounds (0, -1, the limits of its width,
// values near the panel size, indexes at the ends of their tables, ...), so
// that hostile coordinates, indexes, addresses and lengths reach the
// renderer, the datapoint loader, the time programs, the samplings and the
// runtime.
#pragma once

#include "package/ProjectArchive.h"
#include "package/RecordFields.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <random>
#include <vector>

namespace vela {

class RecordMutator {
public:
    // Takes an unpacked archive; false when it does not parse whole or holds
    // no record of a known kind.
    bool load(const QByteArray &archive);
    // One change: a field set to an interesting value, or a few bytes of a
    // record (or of the string block) flipped.
    void mutate(std::mt19937 &random);
    // The archive with the changed members. Changed packed members are
    // stored blocks (no encoder run per mutation) while the archive stays
    // within `maxSize` bytes, and packed again when it would not; a null
    // array when it breaks an archive limit.
    QByteArray archive(size_t maxSize) const;

private:
    QByteArray buildArchive(bool stored) const;

    // A member holding records of one kind.
    struct Table {
        int member;                 // index in `members`
        bool packed;                // stored as a packed block
        const FieldTable *fields;
        QByteArray bytes;           // unpacked content
        bool changed = false;       // packed again only when changed
        uint32_t records() const { return uint32_t(size_t(bytes.size()) / fields->recordSize); }
    };

    Table *table(const char *name);
    uint32_t interestingValue(const RecordField &field, std::mt19937 &random);
    void setField(uint8_t *record, const RecordField &field, std::mt19937 &random);
    void flipBytes(QByteArray *bytes, std::mt19937 &random);
    void mutateAlarmCondition(uint8_t *group, std::mt19937 &random);
    void mutateSampling(uint8_t *sampling, std::mt19937 &random);
    void mutateEventAction(uint8_t *event, std::mt19937 &random);

    ArchiveHeader header;
    QList<ArchiveMember> members;
    std::vector<Table> tables;
    int stringMember = -1;
    QByteArray strings;
    bool stringsChanged = false;
};

} // namespace vela
