// The host's clock, asked by the core instead of the wall clock so that a
// headless run can fix and advance time.
#pragma once

#include "data/SystemBlock.h"

#include <cstdint>

namespace vela {

class HostClock {
public:
    virtual ~HostClock() = default;
    // Seconds since 1970-01-01 00:00 UTC.
    virtual int64_t now() const = 0;
    // The local date and time (the process's time zone) of `seconds`.
    LocalTime localTime(int64_t seconds) const;
    LocalTime localNow() const { return localTime(now()); }
};

// The real time.
class SystemClock : public HostClock {
public:
    int64_t now() const override;
};

// A clock that stands still until it is set or advanced.
class ManualClock : public HostClock {
public:
    explicit ManualClock(int64_t seconds = 0) : milliseconds_(seconds * 1000) {}
    int64_t now() const override { return milliseconds_ / 1000; }
    void set(int64_t seconds) { milliseconds_ = seconds * 1000; }
    void advance(int64_t milliseconds) { milliseconds_ += milliseconds; }

private:
    int64_t milliseconds_;
};

} // namespace vela
