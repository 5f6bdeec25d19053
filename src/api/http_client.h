#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/http_settings.h"
#include "api/http_types.h"

namespace brv::api {

namespace detail {
class ClientCore;
class Transfer;
}  // namespace detail

class OpenResponse;

// The most bytes of a body read whole (128 MiB), unless the reader asks for
// another limit.
inline constexpr std::size_t kMaxResponseBodyBytes = 128u * 1024 * 1024;

// The failure of a whole read whose body is longer than `max_bytes`: an I/O
// error whose text names the limit.
HttpError body_limit_error(std::size_t max_bytes);

// The longest line OpenResponse::read_line holds (16 MiB).
inline constexpr std::size_t kMaxResponseLineBytes = 16u * 1024 * 1024;

// An HTTP client: HTTP/1.1 over libcurl with the shared TLS configuration,
// the identity headers, an optional overall time limit, at most 10 redirects
// (http and https only), idle connections kept for 90 seconds and reused,
// the proxies and trust anchors of its HttpSettings (taken from the run's
// environment, never from the process), no "Expect: 100-continue" and no
// compressed encodings asked for.
//
// A cheap, copyable handle: copies share one connection pool. It may be used
// from several threads at once; each request in flight holds its own
// connection.
class HttpClient {
public:
  // Sends the request and waits for the response head. The body is left
  // unread in the returned response. Fails only when no head arrived; a
  // transfer that breaks off after the head fails the body's reads instead.
  HttpResult<OpenResponse> open(HttpRequest request) const;

  // Sends the request and reads the whole body (capped as by read_body).
  HttpResult<HttpResponse> send(HttpRequest request) const;

  // The time limit of requests that do not set their own.
  std::optional<std::chrono::milliseconds> timeout() const;

private:
  friend HttpClient make_http_client(const HttpSettings& settings, std::optional<std::chrono::milliseconds> timeout);
  friend class HttpBatch;
  explicit HttpClient(std::shared_ptr<detail::ClientCore> core) : core_(std::move(core)) {}

  std::shared_ptr<detail::ClientCore> core_;
};

// Makes a client with `settings`. `timeout` covers each request as a whole,
// from connecting until the body has been read; without one a request waits
// as long as the server and the network let it. The TLS configuration of the
// settings' trust sources is built on the first TLS connection that needs it
// (so a plain-HTTP run never reads the trust store). Never fails: a library
// refusal ends the program with "failed to build HTTP client: ...".
//
// Commands do not call this: they take their clients from their context,
// which fills in the settings from the run's environment.
HttpClient make_http_client(const HttpSettings& settings,
                            std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// A response whose head has arrived and whose body is still on the wire.
// Read it whole with read_body(), or line by line with read_line(); dropping
// it unread aborts the transfer and frees the connection.
class OpenResponse {
public:
  OpenResponse(OpenResponse&&) noexcept;
  OpenResponse& operator=(OpenResponse&&) noexcept;
  ~OpenResponse();

  std::uint16_t status() const;
  const HttpHeaders& headers() const;  // names in lower case, in order
  std::optional<std::string_view> header(std::string_view name) const {
    return find_header(headers(), name);
  }
  const std::string& url() const;  // the URL that answered, after redirects
  // The length of the body as the head announces it (Content-Length), when
  // it does with a number.
  std::optional<std::uint64_t> announced_length() const;

  // Reads the next line of the body into `line` without its "\n" (and
  // without a "\r" before it). The last line need not end in "\n". Returns
  // false at the end of the body. Only the current line is held in memory,
  // and at most `max_line` bytes of it: a longer line fails with an I/O
  // error.
  HttpResult<bool> read_line(std::string& line, std::size_t max_line = kMaxResponseLineBytes);

  // Reads the rest of the body, at most `max_body` bytes of it: a longer
  // body (announced or as it arrives) fails with body_limit_error, having
  // held no more than the limit.
  HttpResult<std::string> read_body(std::size_t max_body = kMaxResponseBodyBytes);

  // Reads the next piece of the body into `chunk`, replacing what it held:
  // every byte that arrived since the last read, waiting until at least one
  // has. Returns false at the end of the body. With `idle_limit`, a wait
  // that sees no byte for that long fails with a Timeout error (checked
  // about once a second).
  HttpResult<bool> read_chunk(std::string& chunk,
                              std::optional<std::chrono::milliseconds> idle_limit = std::nullopt);

  // Hands the rest of the body to `take` as it arrives, each piece straight
  // from where it was received (nothing of it is kept): what came with the
  // head first, then each piece the transfer takes in. Returns true at the
  // end of the body, false as soon as `take` answers false (the transfer is
  // then abandoned), or the failure of the transfer. As read_body, at most
  // `max_body` bytes are taken: a body that announces more fails before
  // any of it is handed over, one that brings more fails with the byte
  // past the limit (both with body_limit_error).
  HttpResult<bool> read_through(const std::function<bool(std::string_view piece)>& take,
                                std::size_t max_body = kMaxResponseBodyBytes);

  // As read_chunk, also returning false, with nothing read, once `stop` is
  // set; wake() makes a wait under way look at `stop` at once, and without
  // one it looks again after `longest_wait` on its own. wake() is the one
  // member that may be called from another thread.
  HttpResult<bool> read_chunk_until(std::string& chunk, const std::atomic<bool>& stop,
                                    std::chrono::milliseconds longest_wait = kLongestReceiveWait);
  void wake();

  // Reads the rest of the body as lines (each capped as by read_line); stops
  // early when `on_line` returns false.
  HttpResult<bool> for_each_line(const std::function<bool(std::string_view line)>& on_line);

  // The whole response, body read (capped as by read_body).
  HttpResult<HttpResponse> into_response() &&;

private:
  friend class HttpClient;
  explicit OpenResponse(std::unique_ptr<detail::Transfer> transfer);

  std::unique_ptr<detail::Transfer> transfer_;
};

}  // namespace brv::api
