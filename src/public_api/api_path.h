#pragma once

#include <string>
#include <string_view>

namespace brv::public_api {

// The path of a request for an API path as a user or caller gives it: white
// space trimmed from both ends, one "/" put in front when it has none, and
// trailing "/" removed when more than one character is left ("v1/pages/" ->
// "/v1/pages", "" -> "/", "//" -> ""). Every user of an API path goes through
// this, so the same text always names the same endpoint.
std::string normalize_api_path(std::string_view path);

// The path a server reaches for `path`: normalize_api_path, without query or
// fragment, percent-escapes decoded, empty and "." segments dropped and ".."
// segments resolved. Used to compare a request path with a refused prefix.
std::string resolved_api_path(std::string_view path);

// `base` without its trailing "/" and `path` without its leading "/",
// joined by one "/". Nothing else is touched.
std::string join_url(std::string_view base, std::string_view path);

// `url` without the "/" characters at its end.
std::string_view trim_trailing_slashes(std::string_view url);

}  // namespace brv::public_api
