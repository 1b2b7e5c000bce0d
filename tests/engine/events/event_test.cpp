#include "engine/events/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::Event;
using engine::EventHandle;
using engine::EventSubscription;

TEST(Event, InvokesHandlersInAddOrderWithArguments) {
  Event<int, const std::string&> ev;
  EXPECT_TRUE(ev.empty());
  std::vector<std::string> calls;
  ev.Add([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  auto b = ev.Add([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  EXPECT_EQ(ev.size(), 2u);
  ev.Invoke(1, "x");
  ev.Remove(b);
  ev.Remove(b);            // a second removal is harmless
  ev.Remove(EventHandle{});  // as is the empty handle
  ev.Invoke(2, "y");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "a2y"}));
  ev.Clear();
  EXPECT_TRUE(ev.empty());
  ev.Invoke(3, "z");
  EXPECT_EQ(calls.size(), 3u);
}

TEST(Event, AddAndRemoveDuringDispatch) {
  Event<> ev;
  std::vector<std::string> calls;
  EventHandle third;
  EventHandle self;
  ev.Add([&] {
    calls.push_back("first");
    ev.Remove(third);  // removed later in this dispatch: must not run
    ev.Add([&] { calls.push_back("late"); });  // runs from the next dispatch on
  });
  self = ev.Add([&] {
    calls.push_back("self");
    ev.Remove(self);  // removing itself while running
  });
  third = ev.Add([&] { calls.push_back("third"); });
  ev.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
  calls.clear();
  ev.Invoke();
  // "first" adds another "late" each time; the one it adds now waits for the next dispatch.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(Event, ClearDuringDispatchStopsTheRest) {
  Event<int> ev;
  int calls = 0;
  ev.Add([&](int) { ++calls; ev.Clear(); });
  ev.Add([&](int) { ++calls; });
  ev.Invoke(0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ev.empty());
}

TEST(Event, NestedInvokeReachesEveryHandler) {
  Event<int> ev;
  std::vector<int> calls;
  ev.Add([&](int depth) {
    calls.push_back(depth);
    if (depth == 0) ev.Invoke(1);
  });
  ev.Add([&](int depth) { calls.push_back(10 + depth); });
  ev.Invoke(0);
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 11, 10}));
  // The dispatches after a nested one see the whole list again.
  calls.clear();
  ev.Invoke(2);
  ev.Invoke(3);
  EXPECT_EQ(calls, (std::vector<int>{2, 12, 3, 13}));
}

TEST(Event, SubscriptionRemovesOnDestructionAndOutlivesTheEvent) {
  auto ev = std::make_unique<Event<>>();
  int calls = 0;
  {
    EventSubscription sub = ev->Subscribe([&] { ++calls; });
    EXPECT_TRUE(sub.active());
    ev->Invoke();
    EventSubscription moved = std::move(sub);
    EXPECT_FALSE(sub.active());
    ev->Invoke();
  }
  ev->Invoke();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(ev->empty());

  EventSubscription orphan = ev->Subscribe([&] { ++calls; });
  ev.reset();  // the event goes first; the subscription must not touch it
  EXPECT_FALSE(orphan.active());
  orphan.Reset();
}

TEST(Event, HandlerMayDestroyTheEventThatCallsIt) {
  auto ev = std::make_unique<Event<>>();
  int calls = 0;
  ev->Add([&] { ++calls; ev.reset(); });
  ev->Add([&] { ++calls; });  // gone with the event: must not run
  ev->Invoke();
  EXPECT_EQ(ev, nullptr);
  EXPECT_EQ(calls, 1);
}
