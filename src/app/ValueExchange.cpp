/*
 * Requests from the GUI side are queued under the mutex, and serve() settles them on the worker:
 * the waiting writes first, in their order, then a fresh read of the whole watched list.
 */
#include "ValueExchange.h"

#include "data/SystemBlock.h"

namespace vela {

void ValueExchange::watch(const std::vector<ValueAddress> &addresses)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        watched = addresses;
        // Values read for the old list must not pass for the new one's, so values() is empty until
        // the next serve().
        read.clear();
        updateBusy();
    }
    if (wakeUp)
        wakeUp();
}

void ValueExchange::write(const ValueAddress &where, uint32_t value)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        writes.push_back({where, value});
        updateBusy();
    }
    if (wakeUp)
        wakeUp();
}

std::vector<int32_t> ValueExchange::values() const
{
    std::lock_guard<std::mutex> guard(lock);
    return read;
}

bool ValueExchange::serve(SystemBlock &block)
{
    if (!busy)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    const bool wrote = !writes.empty();
    for (const Write &w : writes)
        block.writeValue(w.where.address, w.where.type, w.value, w.where.bit);
    writes.clear();
    read.resize(watched.size());
    // Read after the writes, so a value just written shows in the same pass.
    for (size_t k = 0; k < watched.size(); ++k)
        read[k] = block.readValue(watched[k].address, watched[k].type, watched[k].bit);
    updateBusy();
    return wrote;
}

} // namespace vela
