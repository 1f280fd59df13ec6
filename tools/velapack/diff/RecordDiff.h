// The field-by-field comparison of two records of one kind, through the
// record description (package/RecordFields.h): each changed field by its
// project JSON name, old -> new, in the units the project JSON uses.
#pragma once

#include "package/RecordFields.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

namespace velapack {

// One difference: one line of the report (lineOf).
struct Change {
    Change(const QString &path, const QString &note, const QString &oldValue = QString(),
           const QString &newValue = QString(), int layer = -1)
        : path(path), note(note), oldValue(oldValue), newValue(newValue), layer(layer)
    {
    }

    QString path;       // where, as a JSON path: "layers[2].objects[5].colour", or "member logo.qvp"
    QString note;       // "added", "removed", "inserted", or empty for a change old -> new
    QString oldValue;   // in the project JSON's units
    QString newValue;
    int layer;          // the layer it shows on (an index of the new package), -1 for none
    QString remark;     // said after the change in brackets: a picture's sizes, a member the player does not read
};

// What the old package's references become in the new one: old -> new index
// of the objects, layers and script commands, old -> new offset of the
// strings. A reference field whose old value maps to its new value has not
// changed: its record moved.
struct ReferenceMaps {
    QHash<uint32_t, uint32_t> objects;
    QHash<uint32_t, uint32_t> layers;
    QHash<uint32_t, uint32_t> commands;
    QHash<uint32_t, uint32_t> strings;
};

// Both packages' string blocks, for the String fields shown as their texts.
struct DiffTexts {
    QByteArray oldStrings;
    QByteArray newStrings;
};

// "PATH: OLD -> NEW", "PATH: inserted NEW", "PATH: removed OLD" or "PATH:
// added NEW", then the remark in brackets.
QString lineOf(const Change &change);

// Panel text bytes (Windows-1252) up to the first zero, as a quoted JSON
// string.
QString quotedText(const QByteArray &bytes);

// Appends a change for each field of `fields` that differs between the two
// records (both `fields.recordSize` bytes) and that the maps do not explain,
// and a raw "@OFFSET" change for each run of differing bytes that no field
// names. Bytes [skipFrom, skipTo) are left to the caller (records nested in
// the record). Of fields that share bytes the first in the table names them,
// or one of `preferred` when the record's use gives its bytes that name (a
// condition's compareValue and operator, an action's operand).
void diffFields(const vela::FieldTable &fields, const uint8_t *oldRecord, const uint8_t *newRecord,
                const QString &path, int layer, const ReferenceMaps &maps, const DiffTexts &texts,
                QList<Change> *changes, size_t skipFrom = 0, size_t skipTo = 0, const std::vector<const char *> &preferred = {});

} // namespace velapack
