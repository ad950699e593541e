/*
 * Records handler calls as letters in a string, so that one comparison checks both which handlers
 * ran and in what order.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/event/event.h"

namespace sq {
namespace {

TEST(Event, CallsHandlersInOrderAndStopsAfterUnsubscribe) {
  Event<int> e;
  std::string calls;
  const auto a = e.Subscribe([&](int v) { calls += "a" + std::to_string(v); });
  e.Subscribe([&](int v) { calls += "b" + std::to_string(v); });
  e.Raise(1);
  EXPECT_TRUE(e.Unsubscribe(a));
  EXPECT_FALSE(e.Unsubscribe(a));
  e.Raise(2);
  EXPECT_EQ(calls, "a1b1b2");
}

TEST(Event, HandlersMayUnsubscribeThemselvesAndOthersWhileRaised) {
  Event<> e;
  std::string calls;
  SubscriptionId self = 0, later = 0;
  self = e.Subscribe([&] {
    calls += "s";
    e.Unsubscribe(self);
    e.Unsubscribe(later);
  });
  e.Subscribe([&] {
    calls += "m";
    e.Subscribe([&] { calls += "n"; });  // first called by the next raise
  });
  later = e.Subscribe([&] { calls += "l"; });
  e.Raise();
  e.Raise();
  // The first raise gives "sm": s removes itself and l, and n is added too late. The second gives
  // "mn" and adds another n, leaving m, n and n.
  EXPECT_EQ(calls, "smmn");
  EXPECT_EQ(e.Count(), 3u);
}

}  // namespace
}  // namespace sq
