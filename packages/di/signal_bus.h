#pragma once
// SignalBus: a publish/subscribe channel for signal objects, one channel per signal class.
//
//   bus.Declare<OnPreviewItemClickSignal>();                 // usually by an installer
//   auto id = bus.Subscribe<OnPreviewItemClickSignal>([](const auto& s) { ... });
//   bus.Fire(OnPreviewItemClickSignal(item));
//
// Every fired signal reaches each handler subscribed to its exact class, in subscription order,
// on the calling thread (main thread only). Using a signal class that was never declared is a
// wiring error: it is logged and nothing is delivered. A handler may unsubscribe itself or
// others while a signal is being delivered.

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/event/event.h"
#include "engine/log/log.h"
#include "engine/trace/trace.h"
#include "packages/di/detail/type_name.h"

namespace sq::di {

class SignalBus {
 public:
  // Declaring twice is harmless.
  template <typename S>
  void Declare() {
    auto& slot = channels_[std::type_index(typeid(S))];
    if (!slot) slot = std::make_unique<Channel<S>>();
  }

  template <typename S>
  bool IsDeclared() const {
    return channels_.contains(std::type_index(typeid(S)));
  }

  // Returns 0 (and logs an error) when S is not declared.
  template <typename S>
  SubscriptionId Subscribe(std::function<void(const S&)> handler) {
    Channel<S>* c = Find<S>("subscribe to");
    return c != nullptr ? c->event.Subscribe(std::move(handler)) : 0;
  }

  template <typename S>
  bool Unsubscribe(SubscriptionId id) {
    Channel<S>* c = Find<S>("unsubscribe from");
    return c != nullptr && c->event.Unsubscribe(id);
  }

  // Returns whether the signal was delivered (false, with an error logged, when S is not
  // declared).
  template <typename S>
  bool Fire(const S& signal) {
    Channel<S>* c = Find<S>("fire");
    if (c == nullptr) return false;
    if (auto* t = trace::Current())
      t->Write("signal", {{"type", ShortTypeName<S>()}, {"item", TracedItem(signal)}});
    c->event.Raise(signal);
    return true;
  }

  template <typename S>
  std::size_t SubscriberCount() const {
    auto it = channels_.find(std::type_index(typeid(S)));
    return it == channels_.end() ? 0 : static_cast<const Channel<S>&>(*it->second).event.Count();
  }

 private:
  // The signal's class name without its namespaces.
  template <typename S>
  static std::string ShortTypeName() {
    const std::string name = detail::TypeName(typeid(S));
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
  }
  // The name of the toy a signal carries (ItemSettings()), or null.
  template <typename S>
  static trace::Fields TracedItem(const S& signal) {
    if constexpr (requires { signal.ItemSettings()->ItemName(); })
      if (const auto* item = signal.ItemSettings()) return item->ItemName();
    return nullptr;
  }

  struct ChannelBase {
    virtual ~ChannelBase() = default;
  };
  template <typename S>
  struct Channel final : ChannelBase {
    Event<const S&> event;
  };

  template <typename S>
  Channel<S>* Find(const char* action) {
    auto it = channels_.find(std::type_index(typeid(S)));
    if (it == channels_.end()) {
      Log::Error("Can't {0} signal {1}: it was never declared", action,
                 detail::TypeName(typeid(S)));
      return nullptr;
    }
    return static_cast<Channel<S>*>(it->second.get());
  }

  std::unordered_map<std::type_index, std::unique_ptr<ChannelBase>> channels_;
};

}  // namespace sq::di
