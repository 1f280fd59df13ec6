#include "package/ScreenRecords.h"

#include <algorithm>

namespace vela {
namespace {

// Pointer to record `index` of `table`, or null when the record does not lie
// wholly inside it.
uint8_t *recordAt(QByteArray *table, uint32_t index, size_t recordSize)
{
    const uint64_t start = uint64_t(index) * recordSize;
    if (start + recordSize > uint64_t(table->size()))
        return nullptr;
    return reinterpret_cast<uint8_t *>(table->data()) + start;
}

} // namespace

uint32_t lastLayerFor(size_t size)
{
    const size_t records = size / layerRecordSize;
    if (records == 0 || records > maxLayerRecords)
        return 0;
    return uint32_t(records - 1);
}

ScreenTables::ScreenTables(QByteArray *objectTable, QByteArray *layerTable, const QByteArray *stringTable)
    : objects(objectTable), layers(layerTable), strings(stringTable)
{
}

uint32_t ScreenTables::layerCount() const
{
    return uint32_t(size_t(layers->size()) / layerRecordSize);
}

uint32_t ScreenTables::objectCount() const
{
    return uint32_t(size_t(objects->size()) / objectRecordSize);
}

std::optional<LayerRecord> ScreenTables::layer(uint32_t index) const
{
    uint8_t *bytes = recordAt(layers, index, layerRecordSize);
    if (!bytes)
        return std::nullopt;
    return LayerRecord(bytes);
}

std::optional<ObjectRecord> ScreenTables::object(uint32_t index) const
{
    uint8_t *bytes = recordAt(objects, index, objectRecordSize);
    if (!bytes)
        return std::nullopt;
    return ObjectRecord(bytes);
}

ObjectRun ScreenTables::objectRun(uint32_t layerIndex) const
{
    ObjectRun run;
    const std::optional<LayerRecord> record = layer(layerIndex);
    if (!record)
        return run;
    run.first = record->firstObject();
    run.storedCount = record->objectCount();
    const uint32_t available = objectCount();
    // 64-bit sum: first + count may pass 2^32.
    if (run.first < available)
        run.count = uint32_t(std::min<uint64_t>(run.storedCount, uint64_t(available) - run.first));
    return run;
}

std::optional<ObjectRecord> ScreenTables::layerObject(uint32_t layerIndex, uint32_t j) const
{
    const ObjectRun run = objectRun(layerIndex);
    if (j >= run.count)
        return std::nullopt;
    return object(run.first + j);
}

QByteArray ScreenTables::string(uint32_t offset) const
{
    if (!hasString(offset))
        return QByteArray();
    const char *start = strings->constData() + offset;
    const char *end = strings->constData() + strings->size();
    return QByteArray(start, int(std::find(start, end, '\0') - start));
}

uint32_t ScreenTables::stringCount() const
{
    return uint32_t(strings->count('\0'));
}

} // namespace vela
