#pragma once

// Where the public API client echoes an exchange under --verbose. Every
// traced step of the client goes through these four calls, and only when the
// caller's verbose flag is set; they hand over to the program's HTTP trace
// printer.

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "api/http_types.h"

namespace brv::public_api {

// The request line and the headers the request was given (names lower case).
void trace_request(std::string_view method, std::string_view url, const api::HttpHeaders& headers,
                   bool unsafe_verbose);
// A JSON value sent (marker ">") or received ("<").
void trace_json_body(const nlohmann::json& value, std::string_view marker);
// The status line and the response headers.
void trace_response(std::uint16_t status, const api::HttpHeaders& headers, bool unsafe_verbose);
// A response body once read, with the response's content type when usable.
void trace_response_body(std::string_view body, std::optional<std::string_view> content_type);

}  // namespace brv::public_api
