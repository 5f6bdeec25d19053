#pragma once

// The HTTP trace of --verbose: request and response lines on standard
// error, dim where standard error takes colours.
//
//   > POST https://api.example/api/v3/workersListWorkers
//   > authorization: <redacted>
//   > content-type: application/json
//   < 200 OK
//   < content-type: application/json
//
// The functions keep no state and never fail; a failed write to standard
// error is ignored. A Tracer made by the run's context traces only under
// --verbose and carries the --unsafe-verbose flag. Without that flag
// credentials are never shown: the headers Authorization,
// Proxy-Authorization, Cookie and Set-Cookie read "<redacted>", and members
// of JSON bodies named like a secret field (records/secret_fields.h) read
// "[REDACTED]".
//
// Each printing function has a pure counterpart that returns its lines
// (without style and line feed), for tests and for callers that collect.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/http_types.h"
#include "output/color_stream.h"

namespace brv::api {

inline constexpr std::string_view kTraceSent = ">";
inline constexpr std::string_view kTraceReceived = "<";

inline constexpr std::string_view kTraceRedacted = "<redacted>";
inline constexpr std::string_view kTraceNonUtf8 = "<non-utf8>";
inline constexpr std::string_view kTraceEmptyBody = "<empty body>";
inline constexpr std::string_view kTraceUnserializableBody = "<unserializable body>";

using TraceHeader = std::pair<std::string, std::string>;  // lower-case name, shown value

// The shown value of one header: "<redacted>" for a credential header
// (unless `unsafe_verbose`), the value itself when every byte is a tab or
// visible ASCII, else "<non-utf8>". `name` is compared without regard to case.
std::string header_value_for_trace(std::string_view name, std::string_view value, bool unsafe_verbose);

// One (lower-case name, shown value) pair per header entry, in the given order.
std::vector<TraceHeader> collect_trace_headers(const HttpHeaders& headers, bool unsafe_verbose);

// "200 OK", or the code alone when it has no reason phrase ("599").
std::string trace_status_text(std::uint16_t status);

// What the request line shows in place of a password in a URL.
inline constexpr std::string_view kTraceUrlPassword = "redacted";

// The URL as the request line shows it: serialised by the URL parser (the
// text unchanged when it does not parse), a password in its user
// information replaced by kTraceUrlPassword unless `unsafe_verbose`.
std::string url_for_trace(std::string_view url, bool unsafe_verbose = false);

// The value of the "content-type" header when it consists only of tabs and
// visible ASCII, for trace_response_body; nullopt otherwise or when absent.
std::optional<std::string> trace_content_type(const HttpHeaders& headers);

// --- the lines ------------------------------------------------------------

// "> METHOD URL", then "> name: value" per header, sorted by name then value.
// `headers` are those the caller attached to the request, not the HTTP
// client's defaults.
std::vector<std::string> request_trace_lines(std::string_view method, std::string_view url,
                                             const HttpHeaders& headers, bool unsafe_verbose);
// "< STATUS", then "< name: value" per header, sorted by name then value.
std::vector<std::string> response_trace_lines(std::uint16_t status, const HttpHeaders& headers,
                                              bool unsafe_verbose);
// The value as pretty JSON, each line prefixed with the marker and a space.
std::vector<std::string> json_body_trace_lines(const nlohmann::json& value, std::string_view marker,
                                               bool unsafe_verbose);
// A response body: "<empty body>", re-indented JSON (JSON content type and
// a body that parses), text lines (text/..., json or xml content type and a
// UTF-8 body), else "<binary body, N bytes>". Control characters of the
// body's text are removed, so the body cannot drive the terminal.
std::vector<std::string> response_body_trace_lines(std::string_view body,
                                                   const std::optional<std::string>& content_type,
                                                   bool unsafe_verbose);

// Writes the lines dim (stripped where the stream takes no colours), one
// formatted write per line, all under one hold of the standard-error lock.
void write_trace_lines(output::ColorStream& stream, const std::vector<std::string>& lines);

// --- the tracer of a run ----------------------------------------------------

// Where and how the requests of a run are traced: on the run's standard
// error under --verbose, credentials shown only with --unsafe-verbose. A
// default-made Tracer traces nothing. Cheap to copy; copies write to the same
// stream. The exchange step (api/exchange.h) is its only caller for request
// and response heads; readers of a body trace the body they read.
class Tracer {
public:
  Tracer() = default;
  Tracer(output::ColorStream stream, bool unsafe_verbose) : stream_(stream), unsafe_(unsafe_verbose) {}

  bool enabled() const { return stream_.has_value(); }
  bool unsafe_verbose() const { return unsafe_; }

  // "> METHOD URL" (the URL as url_for_trace shows it) and the headers.
  void request(std::string_view method, std::string_view url, const HttpHeaders& headers) const;
  void response(std::uint16_t status, const HttpHeaders& headers) const;
  void json_body(const nlohmann::json& value, std::string_view marker) const;
  void response_body(std::string_view body, const std::optional<std::string>& content_type) const;

private:
  void write(const std::vector<std::string>& lines) const;

  mutable std::optional<output::ColorStream> stream_;
  bool unsafe_ = false;
};

}  // namespace brv::api
