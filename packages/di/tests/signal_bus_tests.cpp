/*
 * Checks that SignalBus delivers a signal by its class, to that class's subscribers in the order
 * they subscribed, and logs the use of an undeclared class. The fixture installs the bus in a
 * container and declares ItemClicked; Other stays undeclared unless a test declares it. The last
 * test uses a container that has no bus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "packages/di/container.h"
#include "packages/di/signal_bus.h"

namespace sq::di {
namespace {

struct ItemClicked {
  std::string item;
};
struct Other {};

struct SignalFixture : ::testing::Test {
  Container c;
  ScopedLogCapture log;
  SignalBus& Bus() { return *c.Resolve<SignalBus>(); }
  SignalFixture() {
    c.Install([](Container& in) {
      in.InstallSignalBus();
      in.DeclareSignal<ItemClicked>();
    });
  }
};

TEST_F(SignalFixture, EverySubscriberOfTheClassGetsTheSignalInOrder) {
  std::vector<std::string> got;
  Bus().Subscribe<ItemClicked>([&](const ItemClicked& s) { got.push_back("a:" + s.item); });
  Bus().Subscribe<ItemClicked>([&](const ItemClicked& s) { got.push_back("b:" + s.item); });
  Bus().Declare<Other>();
  Bus().Subscribe<Other>([&](const Other&) { got.push_back("other"); });
  EXPECT_TRUE(Bus().Fire(ItemClicked{"Bear"}));
  EXPECT_EQ(got, (std::vector<std::string>{"a:Bear", "b:Bear"}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SignalFixture, UndeclaredSignalsAreReportedAndDeliverNothing) {
  int calls = 0;
  // An id of 0 means no subscription was made. This call logs the first line and Fire the second,
  // which is why the checks below read lines[1].
  EXPECT_EQ(Bus().Subscribe<Other>([&](const Other&) { ++calls; }), 0u);
  EXPECT_FALSE(Bus().Fire(Other{}));
  EXPECT_EQ(calls, 0);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].level, LogLevel::Error);
  EXPECT_NE(lines[1].message.find("Can't fire signal"), std::string::npos);
  EXPECT_NE(lines[1].message.find("Other"), std::string::npos);
}

TEST_F(SignalFixture, AHandlerMayUnsubscribeItselfWhileTheSignalIsDelivered) {
  int once = 0, always = 0;
  SubscriptionId id = 0;
  // The handler captures id by reference because it is assigned only after Subscribe returns; a
  // copy would hold 0.
  id = Bus().Subscribe<ItemClicked>([&](const ItemClicked&) {
    ++once;
    Bus().Unsubscribe<ItemClicked>(id);
  });
  Bus().Subscribe<ItemClicked>([&](const ItemClicked&) { ++always; });
  Bus().Fire(ItemClicked{});
  Bus().Fire(ItemClicked{});
  // The first Fire runs both handlers and the second only the remaining one, hence 1 and 2.
  EXPECT_EQ(once, 1);
  EXPECT_EQ(always, 2);
  EXPECT_EQ(Bus().SubscriberCount<ItemClicked>(), 1u);
}

TEST(SignalBusInstall, DeclaringWithoutABusIsReported) {
  ScopedLogCapture log;
  Container c;
  c.DeclareSignal<ItemClicked>();
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].message.find("signal bus is not installed"), std::string::npos);
}

}  // namespace
}  // namespace sq::di
