#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/result.h"

namespace brv::public_api {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// `text` form-urlencoded (application/x-www-form-urlencoded): ASCII letters,
// digits and "*-._" kept, space as "+", every other byte as "%XX".
std::string form_urlencode(std::string_view text);

// The URL of a public API request: `base_url` without its trailing "/",
// then normalize_api_path(`path`), parsed as an absolute URL; then each query
// pair appended ("name=value", form-urlencoded, joined by "&") after any query
// the path carried. Fails with "Failed to construct the public API request
// URL: ..." when the text is not an absolute URL.
Result<std::string> public_api_url(std::string_view base_url, std::string_view path, const QueryPairs& query);

// The absolute URL `text` as the URL parser writes it, or the parser's error
// as "Failed to construct the public API request URL: ...".
Result<std::string> parse_absolute_url(std::string_view text);

}  // namespace brv::public_api
