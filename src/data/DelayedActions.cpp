/*
 * Keeps delayed actions in a fixed array whose first `used` entries are the live ones, without
 * gaps. Both register methods search that range through findOrAppend before taking a new slot. The
 * caller fills in the rest through the returned pointer, which a later remove may leave on another
 * entry.
 */
#include "data/DelayedActions.h"

#include <algorithm>

namespace vela {

template <typename Matches>
DelayedAction *DelayedActions::findOrAppend(Matches matches)
{
    for (size_t k = 0; k < used; ++k)
        if (matches(entries[k]))
            return &entries[k];
    if (used == capacity)
        return nullptr;
    DelayedAction &added = entries[used++];
    added = DelayedAction();
    return &added;
}

DelayedAction *DelayedActions::registerKey(uint32_t key)
{
    DelayedAction *entry = findOrAppend([key](const DelayedAction &e) {
        return e.source == ActionSource::objects && e.key == key;
    });
    // A fresh entry already has source objects, so only the key is needed.
    if (entry)
        entry->key = key;
    return entry;
}

DelayedAction *DelayedActions::registerEvent(int32_t templateIndex)
{
    DelayedAction *entry = findOrAppend([templateIndex](const DelayedAction &e) {
        return e.source == ActionSource::event && e.templateIndex == templateIndex;
    });
    if (entry) {
        entry->source = ActionSource::event;
        entry->templateIndex = templateIndex;
    }
    return entry;
}

void DelayedActions::remove(size_t index)
{
    std::move(entries.begin() + index + 1, entries.begin() + used, entries.begin() + index);
    entries[--used] = DelayedAction();
}

void DelayedActions::clear()
{
    entries.fill(DelayedAction());
    used = 0;
}

} // namespace vela
