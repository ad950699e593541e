#pragma once
// Readable type names for the container's log lines.

#include <string>
#include <typeindex>

namespace sq::di::detail {

std::string TypeName(std::type_index type);

}  // namespace sq::di::detail
