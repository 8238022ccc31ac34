/*
 * Tests for a notification center that delivers named notifications to observers registered either
 * as callbacks kept alive by a returned token or as member functions of an owner held in a shared
 * pointer. Each test first builds a TestEnvironment, which provides the main loop that posts from
 * other threads are queued on. It then creates a center, registers observers, posts, and checks
 * which observers ran and in what order. Posts made on the main thread are delivered before the
 * post call returns. A registration ends when its token is destroyed or reset, when its owner
 * dies, or through removeObserver.
 */
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using platform::Notification;
using platform::NotificationCenter;
using platform::NotificationDictionary;
using platform::NotificationObject;
using platform::ObserverToken;
using testing_support::TestEnvironment;

namespace {

// Owner-style observer that records the name of each notification it receives, so tests can check
// delivery to owner registrations.
struct Listener {
    std::vector<std::string> heard;
    void onNotification(const Notification& notification) { heard.push_back(notification.name); }
};

// Plain type posted as a shared-object payload, used to check typed retrieval and pointer
// identity.
struct Note {
    std::string title;
};

// Value type stored in a dictionary entry through fromValue; the defaulted == lets the test
// compare the copy it reads back with the original.
struct Frame {
    double x, y, width, height;
    bool operator==(const Frame&) const = default;
};

} // namespace

TEST(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrderAndOnlyForTheName) {
    TestEnvironment env;
    NotificationCenter center;
    std::vector<std::string> calls;
    // The tokens must stay in scope for the whole test, because a destroyed token ends its
    // registration.
    auto first =
        center.addObserverForName("NotesUpdate", [&](const Notification&) { calls.push_back("first"); });
    // Listens to a different name, so "other" must not appear in calls after a NotesUpdate post.
    auto other =
        center.addObserverForName("ToolChanged", [&](const Notification&) { calls.push_back("other"); });
    auto listener = std::make_shared<Listener>();
    // This owner registration sits between first and last, but it records into its own vector, so
    // only its delivery is checked, not its place in the order.
    center.addObserver(listener, &Listener::onNotification, "NotesUpdate");
    auto last =
        center.addObserverForName("NotesUpdate", [&](const Notification&) { calls.push_back("last"); });

    center.postNotificationName("NotesUpdate");
    // Delivered before post returns, with nothing left for the loop.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"NotesUpdate"}));
    // A pending count of zero shows that a post on the main thread is not deferred to the loop.
    EXPECT_EQ(env.pendingCount(), 0u);
}

TEST(NotificationCenterTest, PayloadsReadBackAsPostedAndAsEmptyValuesOfOtherKinds) {
    TestEnvironment env;
    NotificationCenter center;
    NotificationObject received;
    // Each post overwrites received, so each group of checks below sees only the latest payload.
    auto token = center.addObserverForName("Event", [&](const Notification& n) { received = n.object; });

    center.postNotificationName("Event", "Opening Notebook...");
    EXPECT_EQ(received.kind(), NotificationObject::Kind::String);
    EXPECT_EQ(received.asString(), "Opening Notebook...");
    // Reading a payload as another kind gives that kind's empty value, such as false or an empty
    // dictionary, instead of failing.
    EXPECT_FALSE(received.asBool());
    EXPECT_TRUE(received.asDictionary().empty());

    center.postNotificationName("Event", true);
    EXPECT_TRUE(received.asBool());
    EXPECT_EQ(received.asString(), "");
    // A false value is kept under the Number kind, not a separate boolean kind, and asBool still
    // reads it back.
    center.postNotificationName("Event", false);
    EXPECT_EQ(received.kind(), NotificationObject::Kind::Number);
    EXPECT_FALSE(received.asBool());
    center.postNotificationName("Event", 44.5);
    EXPECT_DOUBLE_EQ(received.asNumber(), 44.5);
    // A size_t count is accepted and reads back as the number 3.
    center.postNotificationName("Event", std::vector<int>(3).size());
    EXPECT_DOUBLE_EQ(received.asNumber(), 3);

    center.postNotificationName("Event");
    EXPECT_TRUE(received.isNone());
    EXPECT_FALSE(received.asBool());
    EXPECT_EQ(received.asObject<Note>(), nullptr);

    auto note = std::make_shared<Note>(Note{"Ideas"});
    // asObject<Note> returns the same pointer that was posted, objectIdentity returns its raw
    // address, and asking for another type (Listener) gives null.
    center.postNotificationName("Event", note);
    EXPECT_EQ(received.asObject<Note>(), note);
    EXPECT_EQ(received.objectIdentity(), note.get());
    EXPECT_EQ(received.asObject<Listener>(), nullptr);
    EXPECT_EQ(received.asString(), "");

    const Frame frame{10, 20, 30, 40};
    // The dictionary mixes a wrapped Frame value with a string: value<Frame> returns a pointer
    // only for the Frame entry, and a missing key reads as none.
    center.postNotificationName(
        "Event",
        NotificationDictionary{{"Frame", NotificationObject::fromValue(frame)}, {"Label", "Saving"}});
    ASSERT_NE(received.objectForKey("Frame").value<Frame>(), nullptr);
    EXPECT_EQ(*received.objectForKey("Frame").value<Frame>(), frame);
    EXPECT_EQ(received.objectForKey("Label").asString(), "Saving");
    EXPECT_TRUE(received.objectForKey("Missing").isNone());
    EXPECT_EQ(received.objectForKey("Label").value<Frame>(), nullptr);
}

TEST(NotificationCenterTest, ObserversThatAreGoneAreNeverCalled) {
    TestEnvironment env;
    NotificationCenter center;
    int tokenCalls = 0;
    {
        // The token lives only in this block, so its closure is called once here and never again
        // after the block ends.
        auto token = center.addObserverForName("Event", [&](const Notification&) { ++tokenCalls; });
        center.postNotificationName("Event");
    }
    auto listener = std::make_shared<Listener>();
    // The center does not keep the listener alive: after the reset below, the weak watch expires
    // and the next post skips the dead owner.
    center.addObserver(listener, &Listener::onNotification, "Event");
    center.postNotificationName("Event");
    std::weak_ptr<Listener> watch = listener;
    listener.reset();
    center.postNotificationName("Event"); // must not touch the destroyed listener
    EXPECT_EQ(tokenCalls, 1);
    EXPECT_TRUE(watch.expired());
    // Both ended registrations are dropped from the count, not merely skipped during delivery.
    EXPECT_EQ(center.observerCount("Event"), 0u);

    // A moved token keeps the registration; reset ends it.
    int movedCalls = 0;
    ObserverToken outer;
    {
        auto inner = center.addObserverForName("Event", [&](const Notification&) { ++movedCalls; });
        // Moving the token into outer carries the registration with it, so destroying inner at the
        // end of the block does not end it.
        outer = std::move(inner);
    }
    center.postNotificationName("Event");
    EXPECT_TRUE(outer.isActive());
    outer.reset();
    center.postNotificationName("Event");
    EXPECT_EQ(movedCalls, 1);
    EXPECT_FALSE(outer.isActive());
}

TEST(NotificationCenterTest, RemovalAndAdditionDuringDeliveryAreHonoured) {
    TestEnvironment env;
    NotificationCenter center;
    std::vector<std::string> calls;
    ObserverToken second;
    std::vector<ObserverToken> added;
    auto first = center.addObserverForName("Event", [&](const Notification&) {
        calls.push_back("first");
        second.reset(); // removes the next observer before its turn
        // Trace: the first post runs first (removing second and adding an observer), skips second,
        // then runs self; the new observer does not run during the post that added it. The second
        // post runs first (adding yet another observer) and then the observer added in round one,
        // giving first, added.
        added.push_back(
            center.addObserverForName("Event", [&](const Notification&) { calls.push_back("added"); }));
    });
    second = center.addObserverForName("Event", [&](const Notification&) { calls.push_back("second"); });
    ObserverToken self;
    self = center.addObserverForName("Event", [&](const Notification&) {
        calls.push_back("self");
        self.reset(); // removing oneself while being called is safe
    });

    center.postNotificationName("Event");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    calls.clear();
    center.postNotificationName("Event");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(NotificationCenterTest, RemoveObserverByOwnerAndByName) {
    TestEnvironment env;
    NotificationCenter center;
    auto listener = std::make_shared<Listener>();
    center.addObserver(listener, &Listener::onNotification, "A");
    center.addObserver(
        listener, [](Listener& self, const Notification& n) { self.heard.push_back("lambda " + n.name); },
        "B");
    center.addObserver(listener, &Listener::onNotification, "C");

    // Given a name, removeObserver ends only that name's registration for this owner.
    center.removeObserver(listener.get(), "A");
    center.postNotificationName("A");
    center.postNotificationName("B");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"lambda B"}));

    // Without a name, it ends every registration of the owner, so heard stays at its one entry.
    center.removeObserver(listener.get());
    center.postNotificationName("B");
    center.postNotificationName("C");
    EXPECT_EQ(listener->heard.size(), 1u);
}

TEST(NotificationCenterTest, PostFromAnotherThreadIsDeliveredOnTheMainThread) {
    TestEnvironment env;
    NotificationCenter center;
    std::thread::id deliveredOn;
    std::string text;
    auto token = center.addObserverForName("ShowNotification", [&](const Notification& n) {
        deliveredOn = std::this_thread::get_id();
        text = n.object.asString();
    });
    // A post from another thread is queued on the main loop, so text is still empty after join;
    // runUntilIdle on the test thread then delivers it there.
    std::thread poster([&] { center.postNotificationName("ShowNotification", "Saved"); });
    poster.join();
    EXPECT_EQ(text, "");
    env.runUntilIdle();
    EXPECT_EQ(text, "Saved");
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST(NotificationCenterTest, DefaultCenterIsOneInstance) {
    TestEnvironment env;
    int calls = 0;
    // defaultCenter returns the same instance on each call, so an observer added through one call
    // hears a post made through another.
    auto token = NotificationCenter::defaultCenter().addObserverForName(
        "UserWantsToShare", [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().postNotificationName("UserWantsToShare", false);
    EXPECT_EQ(calls, 1);
}
