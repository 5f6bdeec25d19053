#pragma once

// Where the JSON body of a `brv api` request comes from: piped standard
// input ("stdin JSON"), `-d/--data` (inline text, "@path" or "@-"), or the
// body items (Part of request_items.h). At most one of them may supply it.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "error/result.h"

namespace brv::public_api {

// The largest JSON body read from a file or standard input.
inline constexpr std::size_t kMaxRequestJsonBytes = 16 * 1024 * 1024;

// The implicit body: nothing when standard input is a terminal or holds
// only white space; otherwise its text parsed as one JSON value. Reads the
// file descriptor `stdin_fd` to its end.
Result<std::optional<nlohmann::json>> read_stdin_body(bool stdin_is_terminal, int stdin_fd = 0);

// The `--data` body: none without a value; "@-" reads `stdin_fd`, "@path"
// the file, anything else is the JSON text itself. Blank text is refused.
Result<std::optional<nlohmann::json>> read_data_body(const std::optional<std::string>& data, int stdin_fd = 0);

// The one present body of the three, or the error naming every source that
// supplied one when more than one did.
Result<std::optional<nlohmann::json>> choose_request_body(std::optional<nlohmann::json> stdin_body,
                                                          std::optional<nlohmann::json> data_body,
                                                          std::optional<nlohmann::json> items_body);

}  // namespace brv::public_api
