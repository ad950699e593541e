/*
 * Each positive delay gets a coroutine of its own, which keeps the action alive in its by-value
 * parameter.
 */
#include "monetisation/async_processor.h"

#include <utility>

void AsyncProcessor::DoWithDelay(std::function<void()> action, float delay) {
  if (delay <= 0) {
    if (action) action();
    return;
  }
  StartRoutine(RunAfter(std::move(action), delay));
}

sq::Routine AsyncProcessor::RunAfter(std::function<void()> action, float delay) {
  co_await sq::WaitSeconds{delay};
  if (action) action();
}
