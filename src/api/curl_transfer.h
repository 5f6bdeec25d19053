#pragma once

// Internal to src/api: the libcurl transfer under HttpClient and HttpBatch
// (lanes of multi handles, one easy handle per request, the loop that drives
// them). Requests reach it only through HttpClient; api/exchange.h is the one
// exchange step above it.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/http_settings.h"
#include "api/http_types.h"

namespace brv::api::detail {

// The program's identity on every request.
inline constexpr char kClientVersionHeader[] = "brivel-cli-version";
std::string user_agent();  // "brv/" followed by the version

// A curl multi handle and the easy handles it has used. Its connection cache
// lives in the multi handle, so a lane that is reused reuses connections.
// A lane serves one thread at a time.
class Lane {
public:
  Lane();
  ~Lane();
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;

  CURLM* multi() const { return multi_; }
  CURL* take_easy();
  void give_back(CURL* easy);

private:
  CURLM* multi_;
  std::vector<CURL*> spare_;
};

// Settings shared by all copies of one HttpClient, and its idle lanes.
class ClientCore {
public:
  ClientCore(HttpSettings settings, std::optional<std::chrono::milliseconds> timeout)
      : settings_(std::move(settings)), timeout_(timeout) {}

  const HttpSettings& settings() const { return settings_; }
  std::optional<std::chrono::milliseconds> timeout() const { return timeout_; }
  std::unique_ptr<Lane> acquire_lane();
  void release_lane(std::unique_ptr<Lane> lane);

private:
  HttpSettings settings_;
  std::optional<std::chrono::milliseconds> timeout_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Lane>> idle_;
};

// One request on one easy handle inside a lane's multi handle: the request's
// data kept alive for libcurl, and what has come back so far.
class Exchange {
public:
  Exchange(Lane& lane, const ClientCore& core, HttpRequest request);
  ~Exchange();
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Checks the request (unless the caller has: `checked`), configures the
  // handle and adds it to the lane's multi handle.
  std::optional<HttpError> start(bool checked = false);

  CURL* easy() const { return easy_; }
  bool done() const { return done_; }
  bool head_complete() const { return head_complete_; }
  // Called when curl reports the transfer finished.
  void finish(CURLcode code);
  std::optional<HttpError> failure() const;

  std::uint16_t status() const { return status_; }
  const HttpHeaders& headers() const { return headers_; }
  const std::string& url() const { return url_; }

  // The body bytes received and not yet consumed.
  std::string& body() { return body_; }
  std::size_t& body_offset() { return body_offset_; }
  // Whether any body byte has been consumed (or handed to a sink).
  bool body_touched() const { return received_ != body_.size() || body_offset_ != 0; }

  HttpResponse take_response();

  // While set, the body bytes libcurl hands over go to `sink` instead of
  // into body(), straight from libcurl's buffer; `sink` answering false
  // ends the transfer (it then fails with a write error).
  void set_body_sink(std::function<bool(std::string_view piece)> sink) { sink_ = std::move(sink); }

  // From now on, at most `max_bytes` more body bytes than are held unread
  // are taken: one more ends the transfer, which then fails with an I/O
  // error naming the limit.
  void limit_body(std::size_t max_bytes);

  // While held, the body's first receive is taken and the rest waits in
  // libcurl and the connection, so that the time before a reader asks for
  // the body (or drops it) holds no more than one receive buffer of it.
  // release_body() lets it come again.
  void hold_body() { holding_ = true; }
  void release_body();

private:
  static size_t on_header(char* data, size_t size, size_t count, void* self);
  static size_t on_write(char* data, size_t size, size_t count, void* self);
  static int on_debug(CURL* easy, curl_infotype type, char* data, size_t size, void* self);
  static int on_prerequest(void* self, char* primary_ip, char* local_ip, int primary_port, int local_port);
  void header_line(std::string_view line);
  void end_of_head();

  Lane& lane_;
  const ClientCore& core_;
  HttpRequest request_;
  CURL* easy_ = nullptr;
  bool added_ = false;
  curl_slist* header_list_ = nullptr;
  curl_mime* mime_ = nullptr;
  std::string proxy_;
  std::string no_proxy_;
  char error_buffer_[CURL_ERROR_SIZE] = {};

  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  std::optional<std::string> refused_redirect_;  // why a redirect was not followed
  bool head_complete_ = false;
  std::uint16_t status_ = 0;
  bool has_location_ = false;
  HttpHeaders headers_;
  std::string url_;
  std::string body_;
  std::size_t body_offset_ = 0;
  std::function<bool(std::string_view piece)> sink_;
  std::uint64_t received_ = 0;  // body bytes taken in, consumed or not
  std::optional<std::uint64_t> most_received_;
  std::size_t body_limit_ = 0;  // as given to limit_body, for the message
  bool over_body_limit_ = false;
  bool holding_ = false;  // see hold_body
  bool paused_ = false;   // a receive was turned back while holding
};

// Runs curl on the lane until `until()` holds or nothing is left to run.
// Finished exchanges are told through their finish().
void drive(Lane& lane, const std::function<bool()>& until,
           std::chrono::milliseconds longest_wait = kLongestReceiveWait);

// Reads curl's completion messages and hands each to its exchange.
void collect_finished(Lane& lane);

HttpErrorKind error_kind(CURLcode code);

}  // namespace brv::api::detail
