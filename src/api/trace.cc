/*
 * Builds the --verbose trace lines for requests, responses and bodies, and writes them to standard
 * error. Pure functions turn a method, URL, status, headers or body into lines that start with a
 * marker. Unless unsafe_verbose is set, they redact credential headers, a password in the URL and
 * secret JSON fields. The Tracer methods build lines only when the Tracer holds a stream, and pass
 * them to write_trace_lines, which writes them dim while holding the standard-error mutex. Header
 * lines are sorted, and body text goes through sanitize_server_text one line at a time, so control
 * characters never reach the terminal.
 */
#include "api/trace.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "api/curl_library.h"
#include "api/reason_phrases.h"
#include "json/read_value.h"
#include "json/value_writer.h"
#include "output/server_text.h"
#include "output/stderr_lock.h"
#include "output/style.h"
#include "output/unicode.h"
#include "records/secret_fields.h"
#include "text/utf8.h"

namespace brv::api {
namespace {

// Only A–Z change and bytes above 127 pass through untouched, so the result does not depend on the
// locale: "Set-Cookie" becomes "set-cookie".
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Headers that carry credentials.
bool is_credential_header(std::string_view lower_name) {
  // Expects a name already lowered by lower_ascii; a mixed-case name would never match.
  return lower_name == "authorization" || lower_name == "proxy-authorization" || lower_name == "cookie" ||
         lower_name == "set-cookie";
}

// Accepts only tab and bytes 32..126, so DEL and every byte of 128 or more fail, including valid
// UTF-8: a value holding "é" is shown as "<non-utf8>". An empty value passes, since all_of is true
// on an empty range.
bool is_visible_ascii(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c == '\t' || (c >= 32 && c <= 126);
  });
}

// Splits at line feeds; a carriage return before a line feed goes with it,
// and a final line feed adds no empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  // Example: "a\r\nb\n" gives "a" and "b"; "a\n\nb" gives "a", "" and "b"; an empty text gives no
  // lines. A carriage return not directly before a line feed stays in the line.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::size_t end = lf;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

std::string marked(std::string_view marker, std::string_view text) {
  std::string line(marker);
  line += ' ';
  line += text;
  return line;
}

// Pairs compare by name, then by value, so repeated headers of one name are listed in value order,
// whatever order they arrived in.
std::vector<std::string> header_lines(std::string_view marker, const HttpHeaders& headers, bool unsafe_verbose) {
  std::vector<TraceHeader> pairs = collect_trace_headers(headers, unsafe_verbose);
  // std::string compares bytes as unsigned char, so this is byte order.
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::string> lines;
  lines.reserve(pairs.size());
  for (const auto& [name, value] : pairs) lines.push_back(fmt::format("{} {}: {}", marker, name, value));
  return lines;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

std::string header_value_for_trace(std::string_view name, std::string_view value, bool unsafe_verbose) {
  // The credential test comes first, so a credential header is redacted even when its value would
  // also fail the visible-ASCII test.
  if (!unsafe_verbose && is_credential_header(lower_ascii(name))) return std::string(kTraceRedacted);
  if (is_visible_ascii(value)) return std::string(value);
  return std::string(kTraceNonUtf8);
}

std::vector<TraceHeader> collect_trace_headers(const HttpHeaders& headers, bool unsafe_verbose) {
  std::vector<TraceHeader> pairs;
  pairs.reserve(headers.size());
  // The name shown is lowered and sanitised, but header_value_for_trace gets the raw name, which
  // it lowers itself for the credential test.
  for (const HttpHeader& header : headers) {
    // Names are tokens on the wire; the sanitising only guards against a
    // misbehaving peer.
    pairs.emplace_back(output::sanitize_server_text(lower_ascii(header.name)),
                       header_value_for_trace(header.name, header.value, unsafe_verbose));
  }
  return pairs;
}

std::string trace_status_text(std::uint16_t status) {
  // When reason_phrase has no phrase for the code, the number alone is shown: 599 gives "599".
  if (auto phrase = reason_phrase(status)) return fmt::format("{} {}", status, *phrase);
  return std::to_string(status);
}

std::string url_for_trace(std::string_view url, bool unsafe_verbose) {
  const CurlLibrary& curl = curl_library();
  // The handle is released through the library's url_cleanup when the function returns, on every
  // path.
  std::unique_ptr<CURLU, decltype(curl.url_cleanup)> handle(curl.url(), curl.url_cleanup);
  std::string text(url);
  // A null handle or a URL the parser rejects returns the text exactly as given.
  if (!handle || curl.url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return text;
  if (!unsafe_verbose) {
    // A password in the user information is a credential like any other.
    char* password = nullptr;
    // url_get allocates the password copy; only its presence matters, so it is freed at once.
    if (curl.url_get(handle.get(), CURLUPART_PASSWORD, &password, 0) == CURLUE_OK && password != nullptr) {
      curl.free(password);
      // If the password cannot be replaced, the whole URL is shown as "<redacted>" rather than
      // with the password in it.
      if (curl.url_set(handle.get(), CURLUPART_PASSWORD, std::string(kTraceUrlPassword).c_str(), 0) != CURLUE_OK) {
        return std::string(kTraceRedacted);
      }
    }
  }
  char* serialised = nullptr;
  if (curl.url_get(handle.get(), CURLUPART_URL, &serialised, 0) != CURLUE_OK || serialised == nullptr) return text;
  std::string out(serialised);
  curl.free(serialised);
  return out;
}

std::optional<std::string> trace_content_type(const HttpHeaders& headers) {
  auto value = find_header(headers, "content-type");
  // A missing content type, or one holding any byte outside tab and 32..126, gives nullopt, so
  // response_body_trace_lines treats a non-empty body as binary.
  if (!value || !is_visible_ascii(*value)) return std::nullopt;
  return std::string(*value);
}

std::vector<std::string> request_trace_lines(std::string_view method, std::string_view url,
                                             const HttpHeaders& headers, bool unsafe_verbose) {
  std::vector<std::string> lines;
  // The URL is printed as given; Tracer::request passes it through url_for_trace first.
  lines.push_back(fmt::format("{} {} {}", kTraceSent, method, url));
  for (std::string& line : header_lines(kTraceSent, headers, unsafe_verbose)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> response_trace_lines(std::uint16_t status, const HttpHeaders& headers,
                                              bool unsafe_verbose) {
  std::vector<std::string> lines;
  lines.push_back(marked(kTraceReceived, trace_status_text(status)));
  for (std::string& line : header_lines(kTraceReceived, headers, unsafe_verbose)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> json_body_trace_lines(const nlohmann::json& value, std::string_view marker,
                                               bool unsafe_verbose) {
  std::string text;
  if (unsafe_verbose) {
    text = json::to_pretty_text(value);
  } else {
    // Redaction works on a copy, so the caller's value keeps its secrets untouched.
    nlohmann::json copy = value;
    records::redact_secret_fields(copy);
    text = json::to_pretty_text(copy);
  }
  // Strings of a value built in the program need not be UTF-8; such a value
  // has no JSON text.
  if (!text::is_valid_utf8(text)) return {marked(marker, kTraceUnserializableBody)};
  std::vector<std::string> lines;
  for (std::string_view line : split_lines(text)) lines.push_back(marked(marker, output::sanitize_server_text(line)));
  return lines;
}

std::vector<std::string> response_body_trace_lines(std::string_view body,
                                                   const std::optional<std::string>& content_type,
                                                   bool unsafe_verbose) {
  // An empty body gives "<empty body>" whatever the content type says.
  if (body.empty()) return {marked(kTraceReceived, kTraceEmptyBody)};
  // A substring test, and case-sensitive: "application/problem+json" matches, "APPLICATION/JSON"
  // does not. A JSON body that fails to parse falls through to the text branch below.
  if (content_type && contains(*content_type, "json")) {
    auto parsed = json::parse_value(body, json::Input::Bytes);
    if (parsed) return json_body_trace_lines(*parsed, kTraceReceived, unsafe_verbose);
  }
  // rfind at position 0 is a prefix test, so "text/plain" counts as text but "x-text/plain" does
  // not.
  bool textual = content_type && (content_type->rfind("text/", 0) == 0 || contains(*content_type, "json") ||
                                  contains(*content_type, "xml"));
  if (textual && text::is_valid_utf8(body)) {
    std::string shown = unsafe_verbose ? std::string(body) : records::redact_secret_body(body);
    std::vector<std::string> lines;
    for (std::string_view line : split_lines(shown)) {
      lines.push_back(marked(kTraceReceived, output::sanitize_server_text(line)));
    }
    return lines;
  }
  // Example: 3 bytes with content type "image/png", or with no content type at all, give "<
  // <binary body, 3 bytes>".
  return {fmt::format("{} <binary body, {} bytes>", kTraceReceived, body.size())};
}

void write_trace_lines(output::ColorStream& stream, const std::vector<std::string>& lines) {
  // One hold of the mutex covers every line, so the lines of one trace are never mixed with other
  // standard-error output that takes the same lock.
  std::lock_guard<std::mutex> lock(output::stderr_mutex());
  for (const std::string& line : lines) {
    std::string styled = fmt::format("{}{}{}\n", output::style::kDim, line, output::style::kReset);
    if (!stream.write_locked(styled).ok()) return;  // a failed write is not an error of the trace
  }
}

void Tracer::write(const std::vector<std::string>& lines) const {
  // A default-made Tracer has no stream, so write does nothing.
  if (stream_) write_trace_lines(*stream_, lines);
}

void Tracer::request(std::string_view method, std::string_view url, const HttpHeaders& headers) const {
  // Redaction of the URL password happens here, before request_trace_lines sees the URL.
  if (enabled()) write(request_trace_lines(method, url_for_trace(url, unsafe_), headers, unsafe_));
}

void Tracer::response(std::uint16_t status, const HttpHeaders& headers) const {
  if (enabled()) write(response_trace_lines(status, headers, unsafe_));
}

void Tracer::json_body(const nlohmann::json& value, std::string_view marker) const {
  if (enabled()) write(json_body_trace_lines(value, marker, unsafe_));
}

void Tracer::response_body(std::string_view body, const std::optional<std::string>& content_type) const {
  if (enabled()) write(response_body_trace_lines(body, content_type, unsafe_));
}

}  // namespace brv::api
