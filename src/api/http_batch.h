#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "api/http_client.h"

namespace brv::api {

// Requests awaited together: every added request runs at the same time on
// one thread (curl's multi interface), each on its own connection from the
// client's pool. Nothing runs between calls, so a caller such as the
// terminal UI can poll with a short wait between its own work.
//
// The transport only: callers send through api::ExchangeBatch
// (api/exchange.h), which adds the checks and the trace of the exchange step.
class HttpBatch {
public:
  using Id = std::size_t;
  struct Finished {
    Id id;
    HttpResult<HttpResponse> result;
  };

  explicit HttpBatch(const HttpClient& client);
  ~HttpBatch();
  HttpBatch(const HttpBatch&) = delete;
  HttpBatch& operator=(const HttpBatch&) = delete;

  // Adds a request; it starts moving on the next poll. Ids count from 0 in
  // the order of adding. `checked`: the caller has run check_request on it
  // and it passed, so it is not checked again.
  Id add(HttpRequest request, bool checked = false);

  // Returns at once the requests that finished earlier and were not yet
  // returned. Otherwise waits up to `wait` for activity on the transfers,
  // moves them along and returns those that have finished. With `watch_fd`
  // the wait also ends when that descriptor becomes readable (the terminal
  // UI sleeps on its input and its transfers together).
  std::vector<Finished> poll(std::chrono::milliseconds wait, int watch_fd = -1);

  // Whether the last poll's wait saw `watch_fd` readable (false when it
  // returned without waiting).
  bool watched_ready() const;

  // Requests added and not yet returned by poll or wait_all.
  std::size_t pending() const;

  // Runs every pending request to its end; results ordered by id.
  std::vector<Finished> wait_all();

  // Makes a poll that is waiting return early. Safe from any thread.
  void wake();

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace brv::api
