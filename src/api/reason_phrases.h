#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brv::api {

// The reason phrase registered for an HTTP status code ("Not Found" for
// 404), or nullopt for a code without one (599, and the codes registered as
// unused, 306 and 418).
std::optional<std::string_view> reason_phrase(std::uint16_t code);

// The status as error messages show it: the code, one space and its reason
// phrase ("404 Not Found"), or "<unknown status code>" in place of a missing
// phrase ("599 <unknown status code>").
std::string status_text(std::uint16_t code);

}  // namespace brv::api
