// The delayed-action table: actions that a button (or an event trigger of
// the screen actions) leaves to the delayed-action task, which counts each
// entry down once per run and fires it at 0. The touch task registers
// entries by key; the screen navigator re-arms them when a screen resets the
// touch.
// A button's entry names its action objects by their index in objectTable;
// an event trigger's entry names the action slots 0, 1, ... of its event
// record (templateIndex) in eventTable. Whoever runs them bounds the indices
// again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vela {

// Where an entry's actions are.
enum class ActionSource : uint8_t {
    objects,   // indices into objectTable (buttons)
    event,     // action slots of event record templateIndex (event triggers)
};

struct DelayedAction {
    static constexpr size_t maxActions = 32;
    static constexpr uint32_t noOwner = 0xFFFFFFFF;

    int32_t countdown = 0;         // runs of the delayed-action task left
    int32_t actionCount = 0;       // valid entries of `actions`
    uint32_t key = 0;              // release id * 65536 + press id of the registering button
    int32_t templateIndex = 0;     // entries of event triggers
    uint32_t owner = noOwner;      // entries of event triggers: the object showing the countdown
    ActionSource source = ActionSource::objects;
    std::array<uint32_t, maxActions> actions{};
};

class DelayedActions {
public:
    static constexpr size_t capacity = 65;

    // The entry registered under `key`: the existing one (the count does not
    // grow), else the next free one, reset. Null when the table is full: the
    // registration is then dropped rather than written past the table.
    DelayedAction *registerKey(uint32_t key);
    // The same for an event trigger: the entry of event record
    // `templateIndex`, looked for among the event triggers' entries only.
    DelayedAction *registerEvent(int32_t templateIndex);
    size_t count() const { return used; }
    DelayedAction &entry(size_t index) { return entries[index]; }
    const DelayedAction &entry(size_t index) const { return entries[index]; }
    // Removes entry `index` (below count()): the entries behind it move up
    // one place.
    void remove(size_t index);
    // Every entry zeroed, the count 0.
    void clear();

private:
    template <typename Matches>
    DelayedAction *findOrAppend(Matches matches);

    std::array<DelayedAction, capacity> entries{};
    size_t used = 0;
};

} // namespace vela
