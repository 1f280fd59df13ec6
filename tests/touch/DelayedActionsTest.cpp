/*
 * Checks how the table of delayed actions gives out its entries. A registration first looks for an
 * entry with the same key and source and only then takes a new one, so a repeated call returns the
 * same pointer, even when the table is full. Each test has its own table, so no state passes
 * between them.
 */
#include "data/DelayedActions.h"

#include <gtest/gtest.h>

using namespace vela;

TEST(DelayedActionsTest, RegistrationReusesItsKeyAndIgnoresAFullTable)
{
    DelayedActions table;
    DelayedAction *first = table.registerKey(0x00060005);
    ASSERT_NE(first, nullptr);
    first->countdown = 7;
    DelayedAction *again = table.registerKey(0x00060005);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->countdown, 7);          // reused as it is, for the caller to fill
    EXPECT_EQ(table.count(), 1u);

    // The loop ends on the count, so it fills the table whatever its capacity is.
    for (uint32_t key = 1; table.count() < DelayedActions::capacity; ++key)
        ASSERT_NE(table.registerKey(key), nullptr);
    EXPECT_EQ(table.registerKey(0xABCD), nullptr);   // full: dropped, nothing written past the table
    EXPECT_EQ(table.count(), DelayedActions::capacity);
    EXPECT_EQ(table.registerKey(0x00060005), first); // an existing key still finds its entry

    table.clear();
    EXPECT_EQ(table.count(), 0u);
    EXPECT_EQ(table.entry(0).key, 0u);
    EXPECT_EQ(table.entry(0).owner, DelayedAction::noOwner);
}

TEST(DelayedActionsTest, ButtonsAndEventTriggersFindOnlyTheirOwnEntries)
{
    DelayedActions table;
    DelayedAction *button = table.registerKey(0);          // key 0 and template 0 look alike
    DelayedAction *event = table.registerEvent(0);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_NE(button, event);
    EXPECT_EQ(event->source, ActionSource::event);
    EXPECT_EQ(table.registerEvent(0), event);
    EXPECT_EQ(table.registerKey(0), button);
    EXPECT_NE(table.registerEvent(3), event);
    // Key 0, event 0 and event 3 make three; the repeated calls added nothing.
    EXPECT_EQ(table.count(), 3u);
}
