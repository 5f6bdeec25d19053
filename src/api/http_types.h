#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "error/error_source.h"
#include "error/expected.h"

namespace brv::api {

// The longest one wait for the network lasts before the waiting read looks
// again on its own whether it should go on (a time limit passed, a stop
// asked for); a wake-up makes it look at once.
inline constexpr std::chrono::milliseconds kLongestReceiveWait{1000};

// One header line. Response header names are held in lower case; request
// header names are sent as given.
struct HttpHeader {
  std::string name;
  std::string value;

  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};
using HttpHeaders = std::vector<HttpHeader>;

// The first value of header `name` (compared without regard to case).
std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name);

// One part of a multipart/form-data body.
struct MultipartPart {
  std::string name;
  // The content, unless `file` or `descriptor` is set.
  std::string data;
  // When set, the content is streamed from this file while the request is sent.
  std::optional<std::filesystem::path> file;
  // When not -1, the content is streamed from this open file while the
  // request is sent: `descriptor_length` bytes from `descriptor_offset`, or
  // (no length) from that offset to its end. Borrowed: it must stay open
  // until the request is done.
  int descriptor = -1;
  std::uint64_t descriptor_offset = 0;
  std::optional<std::uint64_t> descriptor_length;
  std::optional<std::string> file_name;
  std::optional<std::string> content_type;

  static MultipartPart text(std::string name, std::string value);
  static MultipartPart bytes(std::string name, std::string data, std::string file_name,
                             std::string content_type);
  static MultipartPart from_file(std::string name, std::filesystem::path file,
                                 std::string file_name, std::string content_type);
  static MultipartPart from_descriptor(std::string name, int descriptor, std::string file_name,
                                       std::string content_type);
  // `length` bytes of the open file from `offset` on.
  static MultipartPart from_descriptor_range(std::string name, int descriptor, std::uint64_t offset,
                                             std::uint64_t length, std::string file_name, std::string content_type);
};

// Called once per request head written on the wire (once per redirect hop)
// with the method, the URL and every header line as sent, in order, names in
// lower case. The verbose trace hooks in here.
using RequestHeadHook =
    std::function<void(std::string_view method, std::string_view url, const HttpHeaders& headers)>;

// A request to be sent. A body is either `body` (bytes) or `multipart` (a
// form); a request with neither has no body.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::optional<std::string> body;
  std::vector<MultipartPart> multipart;
  // Overrides the client's time limit for this request; zero means none.
  std::optional<std::chrono::milliseconds> timeout;
  RequestHeadHook on_request_head;
  // Called once by HttpClient::open, on the caller's thread, when the
  // transfer has taken its first step (on a connection kept alive: the
  // request has been written) and before the wait for the answer: for work
  // that should not hold the request up but can overlap its round trip.
  std::function<void()> on_sent;
  // Bytes taken from the connection at a time (libcurl's default when 0,
  // 16 KiB): more lets a body of a few dozen kilobytes that is read whole
  // come in one read. Streams keep the default.
  std::size_t receive_buffer = 0;
  // The body carries a secret (a token, an assertion, a sign-in session):
  // a redirect to another origin is refused instead of followed, so the body
  // is never sent anywhere but where it was meant for. No request follows a
  // redirect from https to http.
  bool same_origin_redirects_only = false;

  HttpRequest& header(std::string name, std::string value) {
    headers.push_back({std::move(name), std::move(value)});
    return *this;
  }
  // Sets the body and its content type (e.g. compact JSON, "application/json").
  HttpRequest& set_body(std::string bytes, std::string content_type);
};

// A response whose body has been read whole.
struct HttpResponse {
  std::uint16_t status = 0;
  HttpHeaders headers;  // of the final response, names in lower case, in order
  std::string body;
  std::string url;      // the URL that answered, after redirects

  std::optional<std::string_view> header(std::string_view name) const {
    return find_header(headers, name);
  }
};

// Why a request did not produce a response.
enum class HttpErrorKind {
  Build,             // the request could not be built (bad URL, header, file part)
  Connect,           // name resolution or connection failure, proxy failure
  Tls,               // handshake or certificate failure
  Timeout,           // the time limit ran out
  TooManyRedirects,  // more than 10 redirects in a row
  Protocol,          // a scheme other than http/https, or a malformed exchange
  Io,                // reading or writing a body failed, or the exchange was cut
};

struct HttpError {
  HttpErrorKind kind;
  // The HTTP library's explanation, e.g. "Timeout was reached: Operation timed out after 5000 milliseconds ...".
  std::string message;
  // A limit of the program's own was reached: the message is shown with the
  // error whether or not the run is verbose.
  bool names_limit = false;

  // The error as a source for a CliError.
  error::SourcePtr source() const {
    return names_limit ? error::ErrorSource::make_shown_always(message) : error::ErrorSource::make(message);
  }
};

// A value of the HTTP layer, or the error that prevented it.
template <typename T>
using HttpResult = Expected<T, HttpError>;

// Checks what can be checked before sending: the URL parses as an absolute
// http or https URL, header names are tokens and values hold no line breaks
// or NUL, file parts name readable files. Returns the Build error, if any.
std::optional<HttpError> check_request(const HttpRequest& request);

// check_request for a run of requests: the URL that last passed is kept, so
// requests to one address parse it once.
class RequestChecker {
public:
  std::optional<HttpError> check(const HttpRequest& request);

private:
  std::optional<HttpError> check_url(const std::string& text);

  std::string last_good_url_;
};

// Whether `c` may appear in an RFC 9110 token (header names, methods,
// media-type names).
bool is_token_char(unsigned char c);

}  // namespace brv::api
