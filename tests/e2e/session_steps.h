#pragma once
// Where a shipped session's tests stop to look: the steps up to a screenshot.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "engine/app/session.h"

namespace e2e {

// How many steps from `next` run up to and including the screenshot `file` (all the rest when
// `file` is empty); nothing when no such screenshot follows.
inline std::optional<std::size_t> StepsThrough(const sq::SessionScript& script, std::size_t next,
                                               const std::string& file) {
  std::size_t end = next;
  for (; end < script.steps.size(); ++end) {
    const auto* shot = std::get_if<sq::SessionScript::Screenshot>(&script.steps[end]);
    if (!file.empty() && shot && shot->file == file) break;
  }
  if (!file.empty() && end == script.steps.size()) return std::nullopt;
  return std::min(end + 1, script.steps.size()) - next;
}

}  // namespace e2e
