/*
 * Finds layers, objects and strings by index or byte offset, checking bounds before it forms a
 * pointer. Sizes are read from the arrays on each call, not cached, so a reloaded table is seen at
 * once. An object of a layer is reached in steps: the layer record names a run, the run is cut to
 * the objects present, and the object is then looked up by its array index.
 */
#include "package/ScreenRecords.h"

#include <algorithm>

namespace vela {
namespace {

uint8_t *bytesOf(QByteArray *table) { return reinterpret_cast<uint8_t *>(table->data()); }
const uint8_t *bytesOf(const QByteArray *table) { return reinterpret_cast<const uint8_t *>(table->constData()); }

// Pointer to record `index` of `table`, or null when the record does not lie
// wholly inside it.
template <typename Array>
auto recordAt(Array *table, uint32_t index, size_t recordSize) -> decltype(bytesOf(table))
{
    // In 32 bits, index 0x02000000 times 128 would wrap to 0 and pass as record 0.
    const uint64_t start = uint64_t(index) * recordSize;
    if (start + recordSize > uint64_t(table->size()))
        return nullptr;
    return bytesOf(table) + start;
}

} // namespace

uint32_t lastLayerFor(size_t size)
{
    // 4097 records give 4096, 4098 give 0. A single record also gives 0, so 0 does not prove that
    // a layer exists.
    const size_t records = size / layerRecordSize;
    if (records == 0 || records > maxLayerRecords)
        return 0;
    return uint32_t(records - 1);
}

template <typename Byte>
BasicScreenTables<Byte>::BasicScreenTables(Array *objectTable, Array *layerTable, const QByteArray *stringTable)
    : objects(objectTable), layers(layerTable), strings(stringTable)
{
}

template <typename Byte>
uint32_t BasicScreenTables<Byte>::layerCount() const
{
    return uint32_t(size_t(layers->size()) / layerRecordSize);
}

template <typename Byte>
uint32_t BasicScreenTables<Byte>::objectCount() const
{
    return uint32_t(size_t(objects->size()) / objectRecordSize);
}

template <typename Byte>
std::optional<BasicLayerRecord<Byte>> BasicScreenTables<Byte>::layer(uint32_t index) const
{
    Byte *bytes = recordAt(layers, index, layerRecordSize);
    if (!bytes)
        return std::nullopt;
    return BasicLayerRecord<Byte>(bytes);
}

template <typename Byte>
std::optional<BasicObjectRecord<Byte>> BasicScreenTables<Byte>::object(uint32_t index) const
{
    Byte *bytes = recordAt(objects, index, objectRecordSize);
    if (!bytes)
        return std::nullopt;
    return BasicObjectRecord<Byte>(bytes);
}

template <typename Byte>
ObjectRun BasicScreenTables<Byte>::objectRun(uint32_t layerIndex) const
{
    ObjectRun run;
    const std::optional<BasicLayerRecord<Byte>> record = layer(layerIndex);
    if (!record)
        return run;
    run.first = record->firstObject();
    run.storedCount = record->objectCount();
    // With 10 objects, a run stored as first 8, count 5 is cut to 2; one starting at 12 keeps
    // count 0, and both report isCut().
    const uint32_t available = objectCount();
    // 64-bit sum: first + count may pass 2^32.
    if (run.first < available)
        run.count = uint32_t(std::min<uint64_t>(run.storedCount, uint64_t(available) - run.first));
    return run;
}

template <typename Byte>
std::optional<BasicObjectRecord<Byte>> BasicScreenTables<Byte>::layerObject(uint32_t layerIndex, uint32_t j) const
{
    const ObjectRun run = objectRun(layerIndex);
    // Checking against the cut count also keeps first + j below objectCount(), so the sum cannot
    // wrap.
    if (j >= run.count)
        return std::nullopt;
    return object(run.first + j);
}

template <typename Byte>
QByteArray BasicScreenTables<Byte>::string(uint32_t offset) const
{
    if (!hasString(offset))
        return QByteArray();
    const char *start = strings->constData() + offset;
    const char *end = strings->constData() + strings->size();
    // The result is a copy. An offset on a zero byte gives an empty array, not a null one.
    return QByteArray(start, int(std::find(start, end, '\0') - start));
}

// The member bodies are visible only here, so both variants the header declares extern must be
// instantiated here.
template class BasicScreenTables<uint8_t>;
template class BasicScreenTables<const uint8_t>;

} // namespace vela
