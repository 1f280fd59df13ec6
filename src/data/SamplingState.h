// The run state of one sampling: the ring of rows that the sampling task
// fills and the trend views read. Times are panel seconds since 1970 (UTC),
// as 32-bit words like the trend words of the system block.
#pragma once

#include <cstdint>
#include <vector>

namespace vela {

// A sample word that holds no value (a row not yet stored, or dropped).
constexpr uint32_t noSample = 0xBAADF00D;

// The value reference of one channel: the fields of a condition record that
// the sampling reads and the trend views format with (record offsets in
// brackets: 40, 58, 64 of the 128-byte channel descriptor).
struct SamplingChannel {
    uint32_t valueAddress = 0;
    uint8_t bitNumber = 0;
    uint8_t valueType = 0;
    // How the trend cursor shows the channel's values: the descriptor's
    // formatting fields, read as a value display reads its object record
    // (offsets 66, 80, 84, 88, 104, 124). No format string: an empty text.
    uint8_t maxLength = 0;
    int32_t scale = 1;
    int32_t decimals = 0;
    int32_t offset = 0;
    int32_t divisor = 1;
    uint32_t formatOffset = 0xFFFFFFFF;   // string offset; past the block: none
};

struct SamplingState {
    uint32_t channelCount = 0;    // c, 0..20
    uint32_t rowCount = 0;        // R, rows the ring holds
    uint32_t samplePeriod = 0;    // P [s], 1..86400
    uint32_t historySeconds = 0;  // the record's history length [s]
    std::vector<SamplingChannel> channels;   // channelCount entries
    std::vector<uint32_t> samples;           // valueCount words: row r channel j at r * c + j
    uint32_t firstRowTime = 0;    // time of row 0
    uint32_t endTime = 0;         // firstRowTime + R * P
    uint32_t nextSampleTime = 0;  // time of the row stored next (or last)
    uint32_t currentRow = 0;      // the row written last
    int32_t utcOffset = 0;        // [s] added to UTC for local time, fixed at load
    bool due = false;
};

} // namespace vela
