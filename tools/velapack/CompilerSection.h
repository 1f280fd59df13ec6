// What a section of the project JSON that is compiled in a file of its own
// (AlarmSection.cpp, TimeProgramSections.cpp) uses of the project compiler: the record being built
// and the compiler's readers of fields, raw bytes and texts.
#pragma once

#include "package/RecordFields.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vela {

// The bytes of one record being built, and which named field set each byte:
// two names may not set the same byte (an alias and its field, a convenience
// and its target), while raw "@OFFSET" keys override anything.
struct Record {
    explicit Record(size_t size) : bytes(int(size), '\0'), owners(size, nullptr), raw(size, false) {}

    void put(size_t offset, size_t size, uint32_t value)
    {
        for (size_t k = 0; k < size; ++k)
            bytes[int(offset + k)] = char(value >> (8 * k));
    }
    void set(const RecordField &field, uint32_t value) { put(field.offset, field.width, value); }
    uint32_t get(size_t offset, size_t size) const
    {
        uint32_t value = 0;
        for (size_t k = 0; k < size; ++k)
            value |= uint32_t(uint8_t(bytes[int(offset + k)])) << (8 * k);
        return value;
    }
    uint32_t get(const RecordField &field) const { return get(field.offset, field.width); }
    bool isNamed(const RecordField &field) const { return owners[field.offset] != nullptr; }

    QByteArray bytes;
    std::vector<const char *> owners;
    std::vector<bool> raw;
};

// JSON paths in messages: "path.key" and "path[index]".
inline QString memberPath(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

inline QString indexPath(const QString &path, int index)
{
    return QStringLiteral("%1[%2]").arg(path).arg(index);
}

class SectionCompiler {
public:
    virtual ~SectionCompiler() = default;
    // Records the one error message ("where: what") and returns false.
    virtual bool fail(const QString &path, const QString &what) = 0;
    // A number (or a layer name, an IPv4 address) for one value of `field`.
    virtual bool scalar(const QJsonValue &value, const QString &path, const RecordField &field, uint32_t *out) = 0;
    // Sets every key of `object` that names a field of `fields`; the other
    // keys, but for raw "@OFFSET" keys, are returned in `otherKeys`.
    virtual bool setNamedFields(const QJsonObject &object, const QString &path, const FieldTable &fields,
                                Record *record, QStringList *otherKeys) = 0;
    // The raw "@OFFSET" keys of `object`.
    virtual bool setRawBytes(const QJsonObject &object, const QString &path, Record *record) = 0;
    // Sets the keys of `object` that name fields of `fields`, then its raw
    // "@OFFSET" keys, over `record` (the readable forms already set); the
    // other keys are returned in `otherKeys`.
    virtual bool recordFields(const QJsonObject &object, const QString &path, const FieldTable &fields,
                              QByteArray *record, QStringList *otherKeys) = 0;
    // The index of the layer of that name.
    virtual std::optional<uint32_t> layerNamed(const QString &name) const = 0;
    // A text in the panel's 8-bit character set.
    virtual bool panelText(const QJsonValue &value, const QString &path, QByteArray *bytes) = 0;
    // The offset of `text` in strings.dat (each distinct text stored once).
    virtual uint32_t stringOffset(const QByteArray &text) = 0;
};

} // namespace vela
