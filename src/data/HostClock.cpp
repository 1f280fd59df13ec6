/*
 * Turns seconds since the epoch into the panel's calendar fields and reads the system time.
 */
#include "data/HostClock.h"

#include <ctime>

namespace vela {

LocalTime HostClock::localTime(int64_t seconds) const
{
    const time_t t = time_t(seconds);
    struct tm parts {};
    localtime_r(&t, &parts);
    LocalTime local;
    // tm counts years from 1900 and months from 0.
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    local.weekday = parts.tm_wday;
    // A negative tm_isdst means unknown and counts as no.
    local.daylightSaving = parts.tm_isdst > 0;
    return local;
}

int64_t SystemClock::now() const
{
    return int64_t(time(nullptr));
}

} // namespace vela
