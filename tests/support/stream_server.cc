/*
 * Serves generated bodies over loopback HTTP from a background thread. route() stores a
 * StreamedBody per path; each GET records its headers, copies the matching body and streams prefix
 * and pattern bytes through send_range, either under the declared Content-Length or chunked. The
 * route table, the header log and the stopping flag live in Impl under one mutex, shared by
 * handler threads, the test thread and the destructor. Stalls wait on a condition variable that
 * the destructor signals, so teardown does not sit out a long stall.
 */
#include "support/stream_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace brv::testing {

struct StreamServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::condition_variable stopping_changed;
  bool stopping = false;
  std::map<std::string, StreamedBody> routes;
  // One entry per request, in arrival order, including requests for paths with no route.
  std::vector<std::vector<std::pair<std::string, std::string>>> headers;

  // Sleeps up to `wait`; false when the server is stopping.
  bool pause(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate makes a notify that came earlier still count: once stopping is set, the wait
    // returns true at once and pause gives false.
    return !stopping_changed.wait_for(lock, wait, [this] { return stopping; });
  }
};

namespace {

// Writes bytes [from, to) of the body (prefix, then pattern) into the sink.
bool send_range(const StreamedBody& body, std::uint64_t from, std::uint64_t to, httplib::DataSink& sink) {
  std::string buffer;
  const std::uint64_t prefix = body.prefix.size();
  while (from < to) {
    if (from < prefix) {
      const std::uint64_t n = std::min(to, prefix) - from;
      // A failed write means the connection is gone, and returning false makes the provider stop.
      if (!sink.write(body.prefix.data() + from, static_cast<std::size_t>(n))) return false;
      from += n;
      continue;
    }
    // Pattern bytes are made in pieces of at most 256 KiB, with pattern offsets counted from the
    // end of the prefix: with prefix "xy", the range [1, 4) sends "y" and then pattern bytes 0 and
    // 1.
    const std::uint64_t n = std::min<std::uint64_t>(to - from, 256 * 1024);
    buffer.resize(static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) buffer[static_cast<std::size_t>(i)] = pattern_byte(from - prefix + i);
    if (!sink.write(buffer.data(), buffer.size())) return false;
    from += n;
  }
  return true;
}

}  // namespace

StreamServer::StreamServer() : impl_(std::make_unique<Impl>()) {
  Impl* impl = impl_.get();
  // Up to eight requests are served at once, so one stalled response does not hold up the others.
  impl->server.new_task_queue = [] { return new httplib::ThreadPool(8); };
  // One request per connection, so that stopping never waits on an idle one.
  impl->server.set_keep_alive_max_count(1);
  // Matches every path; the lookup below chooses between a route and a 404.
  impl->server.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) {
    StreamedBody body;
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      std::vector<std::pair<std::string, std::string>> seen;
      // Names are lower-cased so tests can look them up however the client spelled them.
      for (const auto& [name, value] : req.headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        seen.emplace_back(lower, value);
      }
      impl->headers.push_back(std::move(seen));
      auto it = impl->routes.find(req.path);
      if (it == impl->routes.end()) {
        res.status = 404;
        return;
      }
      // The body is copied while the lock is held, so a later route() for the same path leaves a
      // response already under way unchanged.
      body = it->second;
    }
    res.status = body.status;
    const std::uint64_t total = body.prefix.size() + body.pattern_bytes;
    // Held by shared_ptr so that every copy of the provider lambdas refers to one body.
    auto shared = std::make_shared<StreamedBody>(body);
    // After the last byte: wait out a stall, then cut the connection.
    const auto stall = [impl, shared]() {
      if (shared->stall) impl->pause(*shared->stall);
      // Returning false aborts the response, so the client sees the connection end early instead
      // of a complete body.
      return false;
    };
    if (body.declared_length) {
      res.set_content_provider(static_cast<std::size_t>(*body.declared_length), "application/gzip",
                               [shared, total, stall](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // Bytes past total are never generated, so a declared length
                                 // above it, e.g. 100 declared with 60 available, reaches offset
                                 // 60 with nothing to send and cuts the connection after any
                                 // stall.
                                 const std::uint64_t end = std::min<std::uint64_t>(offset + length, total);
                                 if (offset < end) return send_range(*shared, offset, end, sink);
                                 return stall();
                               });
    } else {
      res.set_chunked_content_provider("application/gzip",
                                       [shared, total, stall](size_t offset, httplib::DataSink& sink) {
                                         if (offset < total) {
                                           // Chunked bodies go out at most 1 MiB per call.
                                           const std::uint64_t end = std::min<std::uint64_t>(total, offset + 1024 * 1024);
                                           return send_range(*shared, offset, end, sink);
                                         }
                                         // Without a stall the body ends properly with the final
                                         // chunk; with one it is cut instead.
                                         if (shared->stall) return stall();
                                         sink.done();
                                         return true;
                                       });
    }
  });
  // Binding before listening fixes the port for url() before the thread starts.
  impl->port = impl->server.bind_to_any_port("127.0.0.1");
  if (impl->port <= 0) throw std::runtime_error("cannot bind the stream server");
  // After the thread starts, the constructor spins until the server runs, so a request made right
  // after construction finds it listening.
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
  while (!impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stopping is set under the mutex and then announced, so any stall in pause() ends at once. stop()
// then ends the listener, and the thread is joined before Impl, which the handler lambdas point
// to, is destroyed.
StreamServer::~StreamServer() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->stopping_changed.notify_all();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string StreamServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

void StreamServer::route(const std::string& path, StreamedBody body) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // A second route for the same path replaces the first.
  impl_->routes[path] = std::move(body);
}

std::vector<std::vector<std::pair<std::string, std::string>>> StreamServer::request_headers() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Returns a copy taken under the lock, since handlers may still be appending.
  return impl_->headers;
}

}  // namespace brv::testing
