// The redraw request queue: 2048 entries of 16 bytes that say what the
// redraw task redraws on every pass. A full draw of a layer rebuilds it; any
// part posts a screen change by writing a full-draw request into entry 0.
//
// Entry layout (little-endian):
//   0   u8   requestType    RequestType; 0 ends the queue
//   1   u8   periodSeconds  types 3 and 4: minimum seconds between redraws
//   2   u8   lastSecond     types 3 and 4: second (0..59) of the last redraw
//   3   -    not used
//   4   u32  layerIndex     layer to draw (types 1..4, 8); script index (type 9)
//   8   u32  drawMode       types 1, 3: the renderer's mode; types 2, 4: first object
//   12  u32  lastObject     types 2, 4: last object (inclusive)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vela {

namespace RequestType {
constexpr uint8_t end = 0;
constexpr uint8_t draw = 1;
constexpr uint8_t drawRange = 2;
constexpr uint8_t periodicDraw = 3;
constexpr uint8_t periodicRange = 4;
constexpr uint8_t startScreenSaver = 8;
constexpr uint8_t script = 9;
constexpr uint8_t alarmBar = 10;
constexpr uint8_t alarmCheck = 12;
} // namespace RequestType

// Renderer modes (drawLayer).
namespace DrawMode {
constexpr uint32_t refresh = 0x20000000;     // below: redraw the object with that index
constexpr uint32_t enterNoDialog = 0x40000000;
constexpr uint32_t full = 0x80000000;
constexpr uint32_t enterQuiet = 0xC0000000;  // no queue, no view update (standby layer)
constexpr uint32_t fullBits = 0xC0000000;
} // namespace DrawMode

struct RedrawEntry {
    uint8_t requestType = 0;
    uint8_t periodSeconds = 0;
    uint8_t lastSecond = 0;
    uint32_t layerIndex = 0;
    uint32_t drawMode = 0;
    uint32_t lastObject = 0;
};

class RedrawQueue {
public:
    static constexpr size_t entrySize = 16;
    static constexpr size_t entryCount = 2048;
    static constexpr size_t byteSize = entrySize * entryCount;   // 0x8000

    RedrawQueue() : bytes(byteSize, 0) {}

    // Zeroes every entry; appending starts at entry 0 again.
    void clear();
    // Appends an entry, except when only the final zero entry is left.
    void append(const RedrawEntry &entry);
    // Writes {type 1, layer, mode} into entry 0: the next pass performs it first.
    void post(uint32_t layer, uint32_t mode) { write(0, {RequestType::draw, 0, 0, layer, mode, 0}); }

    RedrawEntry entry(size_t index) const;
    void write(size_t index, const RedrawEntry &entry);
    void setLastSecond(size_t index, uint8_t second) { bytes[index * entrySize + 2] = second; }
    // Byte 1 of a periodic entry; 0 makes the next pass draw it.
    void setPeriod(size_t index, uint8_t seconds) { bytes[index * entrySize + 1] = seconds; }
    size_t size() const { return writePosition; }
    // The entry the next pass starts at: a pass that spent its command
    // budget leaves the rest of the queue, in order, to the next one. 0
    // again after clear() and after a write into entry 0 (a posted request
    // goes first).
    size_t resumeEntry() const { return resumeAt; }
    void setResumeEntry(size_t index) { resumeAt = index; }

    std::vector<uint8_t> bytes;

private:
    size_t writePosition = 0;
    size_t resumeAt = 0;
};

// Seconds since `lastSecond` by the panel's rule: when the minute has turned
// (the unsigned difference is 60 or more), 60 more.
uint32_t elapsedSeconds(uint32_t currentSecond, uint32_t lastSecond);

} // namespace vela
