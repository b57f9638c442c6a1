#pragma once
// JSON text from files a player can edit, parsed with limits: nesting deeper than any of
// our files is refused, since a value nested thousands deep would overflow the stack when
// it is copied, printed or destroyed.
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

inline constexpr int kMaxJsonDepth = 64;

// A discarded value (is_discarded()) for text that is not JSON or nests too deep.
nlohmann::json ParseJson(std::string_view text, bool allowComments = false);

}  // namespace eng
