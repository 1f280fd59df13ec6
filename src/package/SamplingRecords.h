// Sampling records: the 3008-byte records of "sampling.dat" (stored as is,
// not packed). Little-endian. A sampling stores up to 20 values of the
// system block at a fixed period into a ring of rows; j below is a channel's
// index, 0..19:
//   channelCount   channels c that follow, 0..20
//   historyHours   length of the history [h]
//   rowCount       rows R the ring holds
//   samplePeriod   [s] between two rows, 1..86400
//   valueCount     32-bit words of the sample buffer, at least R * c
//   channel j      a condition record (the object record layout, type 14)
//                  at samplingChannelOffset + 128 j; only its value
//                  reference is read: valueAddress, bitNumber, valueType
// The bytes 0..35, 56..191 and 2752..3007 are not read.
#pragma once

#include "package/RecordFields.h"
#include "package/ScreenRecords.h"

#include <cstddef>
#include <cstdint>

// Sampling record: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_SAMPLING_FIELDS(F, T) \
    F(channelCount, ChannelCount, 36, uint32_t, 1, Number) \
    F(historyHours, HistoryHours, 40, uint32_t, 1, Number) \
    F(rowCount,     RowCount,     44, uint32_t, 1, Number) \
    F(samplePeriod, SamplePeriod, 48, uint32_t, 1, Number) \
    F(valueCount,   ValueCount,   52, uint32_t, 1, Number)

namespace vela {

constexpr size_t samplingRecordSize = 3008;
constexpr size_t samplingChannelOffset = 192;
constexpr uint32_t maxSamplingChannels = 20;
constexpr uint32_t maxSamplePeriod = 86400;   // [s] one day
// The period words of the system block (65100 + 4 i) end at the keyboard
// state word (65500): records past the 100th are not run.
constexpr uint32_t maxSamplings = 100;
// Sample words the samplings of a panel may hold together (16 MiB): a
// record whose buffer would pass this is not run.
constexpr uint32_t maxSampleValues = 4u << 20;

inline constexpr RecordField samplingFieldList[] = {VELA_SAMPLING_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable samplingFields(samplingFieldList, samplingRecordSize);
static_assert(samplingFields.fitsRecord(), "sampling fields lie inside the 3008-byte record");

namespace SamplingOffset {
VELA_SAMPLING_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
} // namespace SamplingOffset
static_assert(samplingChannelOffset + maxSamplingChannels * objectRecordSize == 2752, "20 channels fill 192..2751");

// Why the sampling task does not run a record (SamplingFault::none: it runs it).
enum class SamplingFault {
    none,
    tooManyChannels,   // channelCount above 20
    noRows,            // rowCount 0
    badPeriod,         // samplePeriod outside 1..86400
    tooFewValues,      // valueCount below rowCount * channelCount
    tooManyValues,     // valueCount above maxSampleValues
};

// Channel j's condition record (j taken modulo 20) in a sampling record at
// `sampling`.
template <typename Byte>
BasicObjectRecord<Byte> samplingChannel(Byte *sampling, unsigned j)
{
    return BasicObjectRecord<Byte>(sampling + samplingChannelOffset + objectRecordSize * (j % maxSamplingChannels));
}

// A sampling record in place (see BasicRecord).
template <typename Byte>
class BasicSamplingRecord : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_SAMPLING_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_SAMPLING_FIELDS(VELA_SETTER, VELA_NO_TEXT)
    BasicObjectRecord<Byte> channel(unsigned j) const { return samplingChannel(this->data(), j); }

    SamplingFault fault() const
    {
        if (channelCount() > maxSamplingChannels)
            return SamplingFault::tooManyChannels;
        if (rowCount() == 0)
            return SamplingFault::noRows;
        if (samplePeriod() == 0 || samplePeriod() > maxSamplePeriod)
            return SamplingFault::badPeriod;
        if (valueCount() < uint64_t(rowCount()) * channelCount())
            return SamplingFault::tooFewValues;
        if (valueCount() > maxSampleValues)
            return SamplingFault::tooManyValues;
        return SamplingFault::none;
    }
};

using SamplingRecord = BasicSamplingRecord<uint8_t>;
using ConstSamplingRecord = BasicSamplingRecord<const uint8_t>;

} // namespace vela
