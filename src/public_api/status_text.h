#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brv::public_api {

// The registered reason phrase of an HTTP status code ("Not Found" for 404),
// or none for a code without one.
std::optional<std::string_view> reason_phrase(std::uint16_t status);

// The status as error messages quote it: "404 Not Found", or
// "599 <unknown status code>" for a code without a registered phrase.
std::string status_text(std::uint16_t status);

}  // namespace brv::public_api
