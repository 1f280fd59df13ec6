// The watch list's way to the system block. The worker owns the system
// block while the panel runs, so the GUI thread never reads or writes it:
// it leaves the addresses to watch and the values to write here, and the
// worker, when it wakes, makes the writes and reads the watched values back
// into the exchange.
//
// Threads: both sides hold the exchange's mutex only to copy. While nothing
// is watched or waiting, the worker only reads one atomic flag. A request
// wakes the worker, which otherwise sleeps until a task falls due.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace vela {

class SystemBlock;

// A typed system-block reference, as velarun's read and write take it.
struct ValueAddress {
    uint32_t address = 0;
    int type = 0;
    uint32_t bit = 0;
    bool operator==(const ValueAddress &other) const
    {
        return address == other.address && type == other.type && bit == other.bit;
    }
};

class ValueExchange {
public:
    // GUI thread.
    void watch(const std::vector<ValueAddress> &addresses);
    void write(const ValueAddress &where, uint32_t value);
    // The values of the watched addresses, in their order, as the worker read
    // them last; empty until it has read the list given last.
    std::vector<int32_t> values() const;

    // Worker, between passes. True when it wrote a value into `block`.
    bool serve(SystemBlock &block);

    // GUI thread: called after each watch() and write(), so that a sleeping
    // worker serves them at once (the driver sets it while it drives).
    void setWakeUp(std::function<void()> wake) { wakeUp = std::move(wake); }

private:
    struct Write {
        ValueAddress where;
        uint32_t value;
    };
    void updateBusy() { busy = !watched.empty() || !writes.empty(); }

    std::atomic<bool> busy{false};   // something is watched or waiting
    mutable std::mutex lock;         // guards the three below
    std::vector<ValueAddress> watched;
    std::vector<Write> writes;
    std::vector<int32_t> read;
    std::function<void()> wakeUp;
};

} // namespace vela
