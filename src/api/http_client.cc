#include "api/http_client.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api/curl_library.h"
#include "api/curl_transfer.h"

namespace brv::api {

namespace detail {

// One request that has a lane to itself: the lane is taken from the client
// when the request starts and handed back when the transfer is over.
class Transfer {
public:
  Transfer(std::shared_ptr<ClientCore> core, HttpRequest request)
      : core_(std::move(core)),
        lane_(core_->acquire_lane()),
        exchange_(std::make_unique<Exchange>(*lane_, *core_, std::move(request))) {}

  // Removing an unfinished handle makes libcurl close its connection, so the
  // lane goes back to the pool in a usable state.
  ~Transfer() {
    exchange_.reset();
    core_->release_lane(std::move(lane_));
  }

  Exchange& exchange() { return *exchange_; }

  // Runs the transfer until the head is in (or it is over), holding the
  // body back after its first receive.
  void drive_to_head() {
    exchange_->hold_body();
    drive(*lane_, [&] { return exchange_->done() || exchange_->head_complete(); });
  }

  // Runs the transfer, the body let through, until `until()` holds or it
  // is over, asking `until()` at least every `longest_wait`.
  void drive_until(const std::function<bool()>& until, std::chrono::milliseconds longest_wait = kLongestReceiveWait) {
    exchange_->release_body();
    drive(*lane_, [&] { return exchange_->done() || until(); }, longest_wait);
  }

  // Ends a wait of drive_until early (from any thread).
  void wake() {
    woken_ = true;
    curl_library().multi_wakeup(lane_->multi());
  }
  // Whether wake() was called since the last look.
  bool take_wake() { return woken_.exchange(false); }

private:
  std::shared_ptr<ClientCore> core_;
  std::unique_ptr<Lane> lane_;
  std::unique_ptr<Exchange> exchange_;
  std::atomic<bool> woken_{false};
};

}  // namespace detail

HttpError body_limit_error(std::size_t max_bytes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  const std::string limit = max_bytes % kMiB == 0 && max_bytes != 0 ? std::to_string(max_bytes / kMiB) + " MiB"
                                                                    : std::to_string(max_bytes) + " bytes";
  return HttpError{HttpErrorKind::Io, "the response body is larger than the limit of " + limit, true};
}

HttpClient make_http_client(const HttpSettings& settings, std::optional<std::chrono::milliseconds> timeout) {
  // Loads libcurl (ending the program when it cannot) before the first
  // client exists, as a refusal of the HTTP library to build one.
  (void)curl_library();
  return HttpClient(std::make_shared<detail::ClientCore>(settings, timeout));
}

std::optional<std::chrono::milliseconds> HttpClient::timeout() const { return core_->timeout(); }

HttpResult<OpenResponse> HttpClient::open(HttpRequest request) const {
  std::function<void()> on_sent = std::move(request.on_sent);
  auto transfer = std::make_unique<detail::Transfer>(core_, std::move(request));
  detail::Exchange& ex = transfer->exchange();
  if (auto error = ex.start()) return *error;
  if (on_sent) {
    transfer->drive_until([] { return true; });
    on_sent();
  }
  transfer->drive_to_head();
  // Once the head is in, the exchange has happened: a transfer that failed
  // after it (a cut-off body, a time limit reached while the body arrives) is
  // a failure to read the body, reported by the reads. The head and a cut
  // body often arrive in one segment, so the failure may already be known.
  if (!ex.head_complete()) {
    if (auto error = ex.failure()) return *error;
  }
  return OpenResponse(std::move(transfer));
}

HttpResult<HttpResponse> HttpClient::send(HttpRequest request) const {
  auto opened = open(std::move(request));
  if (!opened) return opened.error();
  return std::move(*opened).into_response();
}

OpenResponse::OpenResponse(std::unique_ptr<detail::Transfer> transfer) : transfer_(std::move(transfer)) {}
OpenResponse::OpenResponse(OpenResponse&&) noexcept = default;
OpenResponse& OpenResponse::operator=(OpenResponse&&) noexcept = default;
OpenResponse::~OpenResponse() = default;

std::uint16_t OpenResponse::status() const { return transfer_->exchange().status(); }
const HttpHeaders& OpenResponse::headers() const { return transfer_->exchange().headers(); }
const std::string& OpenResponse::url() const { return transfer_->exchange().url(); }

std::optional<std::uint64_t> OpenResponse::announced_length() const {
  const std::optional<std::string_view> length = header("content-length");
  if (!length) return std::nullopt;
  std::uint64_t announced = 0;
  const auto [end, ec] = std::from_chars(length->data(), length->data() + length->size(), announced);
  if (ec != std::errc() || end != length->data() + length->size()) return std::nullopt;
  return announced;
}

HttpResult<bool> OpenResponse::read_line(std::string& line, std::size_t max_line) {
  detail::Exchange& ex = transfer_->exchange();
  std::string& buf = ex.body();
  std::size_t& offset = ex.body_offset();
  const auto too_long = [&]() -> HttpError {
    buf.clear();
    offset = 0;
    return HttpError{HttpErrorKind::Io, "a line of the response is longer than " + std::to_string(max_line) + " bytes"};
  };
  std::size_t scan_from = offset;
  for (;;) {
    std::size_t newline = buf.find('\n', scan_from);
    if (newline != std::string::npos) {
      std::size_t end = newline;
      if (end > offset && buf[end - 1] == '\r') --end;
      if (end - offset > max_line) return too_long();
      line.assign(buf, offset, end - offset);
      offset = newline + 1;
      // Drop consumed bytes once they dominate the buffer.
      if (offset > 4096 && offset * 2 > buf.size()) {
        buf.erase(0, offset);
        offset = 0;
      }
      return true;
    }
    if (ex.done()) {
      if (auto error = ex.failure()) return *error;
      if (offset == buf.size()) return false;
      std::size_t end = buf.size();
      if (buf[end - 1] == '\r') --end;
      if (end - offset > max_line) return too_long();
      line.assign(buf, offset, end - offset);
      buf.clear();
      offset = 0;
      return true;
    }
    // The line so far is already too long (a last "\r" may still go with a
    // line feed): stop before holding more of it.
    const std::size_t held = buf.size() - offset;
    if (held > max_line && !(held - max_line == 1 && buf.back() == '\r')) return too_long();
    scan_from = buf.size();
    const std::size_t seen = buf.size();
    transfer_->drive_until([&] { return ex.body().size() > seen; });
  }
}

namespace {

// Where a body of unknown length is cut while it arrives (see read_body).
constexpr std::size_t kBodyBlockBytes = 1024 * 1024;

// The received bytes from `offset` on, taken out of `buffer`, which is left
// empty.
std::string take_received(std::string& buffer, std::size_t& offset) {
  std::string taken = offset == 0 ? std::move(buffer) : buffer.substr(offset);
  std::string().swap(buffer);  // an assignment would keep its storage
  offset = 0;
  return taken;
}

}  // namespace

HttpResult<std::string> OpenResponse::read_body(std::size_t max_body) {
  detail::Exchange& ex = transfer_->exchange();
  if (ex.body().size() - ex.body_offset() > max_body) return body_limit_error(max_body);
  ex.limit_body(max_body);
  // A body of announced length is received into one buffer of that size
  // rather than one grown (and copied) step by step; a claim past the cap
  // only loses that.
  constexpr std::uint64_t kMaxReservedBody = 256u * 1024 * 1024;
  bool reserved = false;
  if (const std::optional<std::uint64_t> announced = announced_length(); announced && ex.body_offset() == 0) {
    // A claim past the limit reserves nothing: the body fails as it comes.
    if (*announced <= std::min<std::uint64_t>(kMaxReservedBody, max_body)) {
      ex.body().reserve(static_cast<std::size_t>(*announced));
      reserved = true;
    }
  }
  if (reserved) {
    transfer_->drive_until([] { return false; });
    if (auto error = ex.failure()) return *error;
    return take_received(ex.body(), ex.body_offset());
  }
  // Any other body is taken in blocks as it arrives and joined once, into
  // a buffer of its final size, at the end: a single buffer grown as bytes
  // come would hold its old and its new copy at once (up to twice the body).
  std::vector<std::string> blocks;
  std::size_t total = 0;
  for (;;) {
    transfer_->drive_until([&] { return ex.body().size() - ex.body_offset() >= kBodyBlockBytes; });
    if (ex.done()) break;
    blocks.push_back(take_received(ex.body(), ex.body_offset()));
    total += blocks.back().size();
    ex.body().reserve(kBodyBlockBytes + kBodyBlockBytes / 8);
  }
  if (auto error = ex.failure()) return *error;
  std::string rest = take_received(ex.body(), ex.body_offset());
  if (blocks.empty()) return rest;
  std::string body;
  body.reserve(total + rest.size());
  for (std::string& block : blocks) {
    body += block;
    std::string().swap(block);  // each block is let go as soon as it is copied
  }
  body += rest;
  return body;
}

HttpResult<bool> OpenResponse::read_chunk(std::string& chunk, std::optional<std::chrono::milliseconds> idle_limit) {
  detail::Exchange& ex = transfer_->exchange();
  if (ex.body_offset() == ex.body().size() && !ex.done()) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = idle_limit ? Clock::now() + *idle_limit : Clock::time_point::max();
    const std::size_t seen = ex.body().size();
    bool idle = false;
    transfer_->drive_until([&] {
      if (ex.body().size() > seen) return true;
      idle = idle_limit.has_value() && Clock::now() >= deadline;
      return idle;
    });
    if (idle && ex.body().size() == seen && !ex.done()) {
      return HttpError{HttpErrorKind::Timeout,
                       "no data received for " + std::to_string(idle_limit->count()) + " milliseconds"};
    }
  }
  std::string& buf = ex.body();
  std::size_t& offset = ex.body_offset();
  if (offset < buf.size()) {
    if (offset == 0) {
      chunk.swap(buf);
    } else {
      chunk.assign(buf, offset);
    }
    buf.clear();
    offset = 0;
    return true;
  }
  if (auto error = ex.failure()) return *error;
  return false;
}

HttpResult<bool> OpenResponse::read_through(const std::function<bool(std::string_view piece)>& take,
                                            std::size_t max_body) {
  detail::Exchange& ex = transfer_->exchange();
  std::string& held = ex.body();
  std::size_t& offset = ex.body_offset();
  // Every byte is counted from here on, those that came with the head too.
  if (const std::optional<std::uint64_t> announced = announced_length();
      announced && *announced > max_body && !ex.body_touched()) {
    return body_limit_error(max_body);
  }
  if (held.size() - offset > max_body) return body_limit_error(max_body);
  ex.limit_body(max_body);
  if (offset < held.size()) {
    const bool go_on = take(std::string_view(held).substr(offset));
    std::string().swap(held);  // an assignment would keep its storage
    offset = 0;
    if (!go_on) return false;
  }
  bool stopped = false;
  ex.set_body_sink([&](std::string_view piece) {
    stopped = !take(piece);
    return !stopped;
  });
  transfer_->drive_until([&] { return stopped; });
  ex.set_body_sink(nullptr);
  if (stopped) return false;
  if (auto error = ex.failure()) return *error;
  return true;
}

HttpResult<bool> OpenResponse::read_chunk_until(std::string& chunk, const std::atomic<bool>& stop,
                                                std::chrono::milliseconds longest_wait) {
  detail::Exchange& ex = transfer_->exchange();
  if (ex.body_offset() == ex.body().size() && !ex.done()) {
    const std::size_t seen = ex.body().size();
    // `stop` is looked at first, then when a wake-up comes and every
    // `longest_wait` (libcurl's own timers end a wait more often).
    auto next_look = std::chrono::steady_clock::now();
    const auto stopped = [&] {
      const auto now = std::chrono::steady_clock::now();
      if (!transfer_->take_wake() && now < next_look) return false;
      next_look = now + longest_wait;
      return stop.load();
    };
    transfer_->drive_until([&] { return ex.body().size() > seen || stopped(); }, longest_wait);
    if (ex.body().size() == seen && stop.load()) return false;
  }
  return read_chunk(chunk);
}

void OpenResponse::wake() { transfer_->wake(); }

HttpResult<bool> OpenResponse::for_each_line(const std::function<bool(std::string_view line)>& on_line) {
  std::string line;
  for (;;) {
    auto more = read_line(line);
    if (!more) return more.error();
    if (!*more) return true;
    if (!on_line(line)) return false;
  }
}

HttpResult<HttpResponse> OpenResponse::into_response() && {
  auto body = read_body();
  if (!body) return body.error();
  detail::Exchange& ex = transfer_->exchange();
  HttpResponse response;
  response.status = ex.status();
  response.headers = ex.headers();
  response.url = ex.url();
  response.body = std::move(*body);
  transfer_.reset();
  return response;
}

}  // namespace brv::api
