#pragma once
// Event<Args...>: a multicast event. Subscribe returns an id that Unsubscribe takes.
//
// Raising calls the handlers in subscription order. A handler may unsubscribe itself or any
// other handler while the event is being raised: a removed handler is not called any more, and
// a handler added during a raise is first called by the next raise. Main thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace sq {

using SubscriptionId = std::uint64_t;

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId Subscribe(Handler handler) {
    const SubscriptionId id = ++lastId_;
    handlers_.push_back({id, std::move(handler)});
    return id;
  }

  // Returns whether the id was subscribed.
  bool Unsubscribe(SubscriptionId id) {
    for (Entry& e : handlers_) {
      if (e.id == id && e.handler) {
        e.handler = nullptr;
        if (raising_ == 0) Compact();
        else dirty_ = true;
        return true;
      }
    }
    return false;
  }

  void Raise(Args... args) {
    ++raising_;
    const std::size_t count = handlers_.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Copy: the handler may unsubscribe itself, which clears the stored function.
      if (handlers_[i].handler) {
        Handler h = handlers_[i].handler;
        h(args...);
      }
    }
    if (--raising_ == 0 && dirty_) Compact();
  }

  void operator()(Args... args) { Raise(args...); }

  void Clear() {
    for (Entry& e : handlers_) e.handler = nullptr;
    if (raising_ == 0) Compact();
    else dirty_ = true;
  }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const Entry& e : handlers_) n += e.handler ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    SubscriptionId id;
    Handler handler;
  };

  void Compact() {
    std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
    dirty_ = false;
  }

  std::vector<Entry> handlers_;
  SubscriptionId lastId_ = 0;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace sq
