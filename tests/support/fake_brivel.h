#pragma once

// A scripted HTTP(S) server on 127.0.0.1 standing in for the Brivel services
// in tests. Routes answer with canned responses (status, headers, body,
// delays, sequences, chunked newline-delimited streams); every request is
// logged for assertions.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ssl_ctx_st;

namespace brv::testing {

using FakeHeaders = std::vector<std::pair<std::string, std::string>>;

// One scripted answer.
struct FakeResponse {
  int status = 200;
  FakeHeaders headers;
  std::string content_type = "application/json";
  std::string body;
  // When not empty, the body is sent with chunked transfer coding, one chunk
  // per entry, instead of `body`.
  std::vector<std::string> chunks;
  // Wait before the response head is written.
  std::chrono::milliseconds delay{0};
  // Wait before each chunk after the first.
  std::chrono::milliseconds chunk_delay{0};
  // The last chunk is sent this many more times (a long body held once).
  std::size_t last_chunk_repeats = 0;
  // When not empty, sent once after the repeats (the end of a long body).
  std::string final_chunk;
  // With `chunks`: the body announces this length (Content-Length) instead
  // of being chunked; the chunks go out as they are, then the connection is
  // cut, whether or not they made up that length.
  std::optional<std::uint64_t> content_length;

  static FakeResponse json(int status, std::string body);
  static FakeResponse text(int status, std::string body);
  static FakeResponse empty(int status);
  static FakeResponse redirect(int status, std::string location);
  // A newline-delimited stream: each line is sent as its own chunk with "\n"
  // appended ("application/x-ndjson").
  static FakeResponse lines(std::vector<std::string> lines,
                            std::chrono::milliseconds gap = std::chrono::milliseconds(0));

  FakeResponse& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  FakeResponse& after(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
  }
};

// One part of a multipart/form-data request body, in the order sent.
struct LoggedPart {
  std::string name;
  std::optional<std::string> file_name;
  std::optional<std::string> content_type;
  std::string content;
};

// A request as the server received it.
struct LoggedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // path and query as sent
  std::string query;   // the raw text after "?", empty when none
  FakeHeaders headers; // names in lower case
  std::string body;                // empty for multipart/form-data bodies
  std::vector<LoggedPart> parts;  // for multipart/form-data bodies
  int remote_port = 0;            // tells connections apart

  std::optional<std::string> header(std::string_view name) const;
  std::vector<std::string> header_names() const;  // sorted, lower case
};

// Files of a certificate authority made with `openssl` for a test, and a
// server certificate it issued for 127.0.0.1 and localhost.
struct TestCa {
  std::filesystem::path ca_cert;  // PEM, what clients trust (SSL_CERT_FILE)
  std::filesystem::path server_cert;
  std::filesystem::path server_key;
};
// Creates the files in `dir`. Throws std::runtime_error when openssl fails.
TestCa make_test_ca(const std::filesystem::path& dir);

struct FakeTlsOptions {
  std::filesystem::path cert;
  std::filesystem::path key;
  // Extra settings of the server's context (protocol versions, ...).
  std::function<void(ssl_ctx_st&)> configure;
};

class FakeBrivel {
public:
  using Handler = std::function<FakeResponse(const LoggedRequest&)>;

  // Plain HTTP.
  FakeBrivel();
  // HTTPS with the given certificate.
  explicit FakeBrivel(FakeTlsOptions tls);
  ~FakeBrivel();
  FakeBrivel(const FakeBrivel&) = delete;
  FakeBrivel& operator=(const FakeBrivel&) = delete;

  int port() const { return port_; }
  bool https() const { return https_; }
  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", no trailing slash.
  std::string base_url() const;
  std::string url(std::string_view path) const { return base_url() + std::string(path); }

  // Routes match the method ("*" for any) and the exact path (no query).
  // A later route for the same method and path replaces the earlier one.
  void route(std::string method, std::string path, FakeResponse response);
  // Each request takes the next response; the last one repeats.
  void route(std::string method, std::string path, std::vector<FakeResponse> sequence);
  void route(std::string method, std::string path, Handler handler);
  // The answer for requests that match no route (404 by default).
  void set_fallback(FakeResponse response);

  std::vector<LoggedRequest> requests() const;
  std::vector<LoggedRequest> requests_to(std::string_view path) const;
  std::size_t request_count() const;
  // Waits until at least `count` requests have been logged.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Waits until at least `count` responses have been written whole (since
  // the start or the last clear_log): their bytes are then on the client's
  // side of the connection.
  bool wait_for_responses(std::size_t count, std::chrono::milliseconds timeout) const;
  void clear_log();

  // HTTPS: the ALPN protocol lists offered by clients, one per handshake.
  std::vector<std::vector<std::string>> alpn_offers() const;

  // Called with every logged request (the stand-alone program writes its log with it).
  void on_request(std::function<void(const LoggedRequest&)> observer);

  // For the stand-alone program: the answer to a request, as a route table
  // lookup; also used internally.
  FakeResponse answer(const LoggedRequest& request);

  struct Impl;  // internal

private:
  struct Route;

  void start();
  // Sleeps up to `wait`; returns false when the server is stopping.
  bool pause(std::chrono::milliseconds wait) const;

  std::unique_ptr<Impl> impl_;
  bool https_ = false;
  int port_ = 0;
};

}  // namespace brv::testing
