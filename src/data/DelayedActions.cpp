#include "data/DelayedActions.h"

namespace vela {

DelayedAction *DelayedActions::registerKey(uint32_t key)
{
    for (size_t k = 0; k < used; ++k)
        if (entries[k].key == key)
            return &entries[k];
    if (used == capacity)
        return nullptr;
    DelayedAction &added = entries[used++];
    added = DelayedAction();
    added.key = key;
    return &added;
}

void DelayedActions::clear()
{
    entries.fill(DelayedAction());
    used = 0;
}

} // namespace vela
