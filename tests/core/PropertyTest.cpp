/*
 * Checks that a Property notifies its owner only on real changes, that a LimitedProperty clamps
 * assignments and new limits, and that a NotifyEvent calls the owner handler before the others,
 * newest first, and stops when a handler deletes it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/NotifyEvent.h"
#include "core/Property.h"

namespace {
// Records each property passed to propertyChanged, in order, so the tests can count notifications.
struct Owner : PropertyOwner {
    std::vector<AbstractProperty*> changed;
    void propertyChanged(AbstractProperty* p) override { changed.push_back(p); }
};
}  // namespace

TEST(Property, NotifiesOwnerOnlyOnRealChanges) {
    Owner owner;
    Property<int> p(&owner, 3);
    p = 3;
    EXPECT_TRUE(owner.changed.empty());
    p = 4;
    EXPECT_EQ(p.get(), 4);
    EXPECT_EQ(owner.changed, std::vector<AbstractProperty*>{&p});
}

TEST(Property, LimitedPropertyKeepsItsValueInsideTheLimits) {
    Owner owner;
    // The initial 9 is clamped to 4 without a notification: the count is only 1 after the first
    // assignment.
    LimitedProperty<int> p(&owner, 9, 0, 4);
    EXPECT_EQ(p.get(), 4);
    p = -3;
    EXPECT_EQ(p.get(), 0);
    p = -5;  // still 0: no change, no notification
    EXPECT_EQ(owner.changed.size(), 1u);
    p = 3;
    // Assigning 3 notifies (count 2); narrowing the limits clamps the value to 2 and notifies
    // again (count 3).
    p.setLimits(0, 2);
    EXPECT_EQ(p.get(), 2);
    EXPECT_EQ(owner.changed.size(), 3u);
}

TEST(NotifyEvent, OwnerFirstThenHandlersFromLastToFirst) {
    struct Target {
        std::vector<int> calls;
        void* sender = nullptr;
        void owner(void* s) {
            calls.push_back(0);
            sender = s;
        }
        void a(void*) { calls.push_back(1); }
        void b(void*) { calls.push_back(2); }
    } target, other;
    NotifyEvent event;
    event.setOwnerHandler(&target, &Target::owner);
    event.addHandler(&target, &Target::a);
    event.addHandler(&other, &Target::a);
    event.addHandler(&target, &Target::b);
    int sender;
    event.fire(&sender);
    // Owner handler first (0), then b (2), added last, before a (1).
    EXPECT_EQ(target.calls, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(other.calls, std::vector<int>{1});
    EXPECT_EQ(target.sender, &sender);
    // Only other's handler goes, so the second fire leaves its count at 1.
    event.removeHandlers(&other);
    event.fire(nullptr);
    EXPECT_EQ(other.calls.size(), 1u);
}

// A handler that deletes the event's owner (a button whose click closes its window): firing stops
// there, also when the deletion happens in a fire of the same event nested inside another.
TEST(NotifyEvent, AHandlerMayDeleteTheEventItIsCalledFrom) {
    struct Sender {
        NotifyEvent clicked;
    };
    struct Target {
        Sender* sender = nullptr;
        int calls = 0;
        bool refireFirst = false;
        void owner(void*) {
            ++calls;
            if (refireFirst) {
                refireFirst = false;
                sender->clicked.fire(nullptr);
                return;
            }
            delete sender;
            sender = nullptr;
        }
        void count(void*) { ++calls; }
    };
    for (bool nested : {false, true}) {
        Target target;
        target.sender = new Sender;
        target.refireFirst = nested;
        target.sender->clicked.setOwnerHandler(&target, &Target::owner);
        target.sender->clicked.addHandler(&target, &Target::count);  // would run after the deletion
        target.sender->clicked.fire(nullptr);
        // Not nested: the owner call deletes the sender and count never runs. Nested: the outer
        // owner call refires, the inner one counts and deletes, and neither fire reaches count.
        EXPECT_EQ(target.calls, nested ? 2 : 1);
        EXPECT_EQ(target.sender, nullptr);
    }
}
