#pragma once

// The one exchange step under every request the program sends: internal
// and public API calls, sign-in calls, the token exchange, uploads to
// presigned addresses, downloads. In order:
//
//   1. the request is checked; one that cannot be built fails here, untraced;
//   2. the request line and headers are traced (credentials redacted unless
//      the tracer is unsafe), then `traced_body` when given;
//   3. the request is opened: a failure is a build error (the HTTP library
//      could not build what was checked, e.g. a file part) or a send error
//      (connection, TLS, time limit, redirects) — failed_to_build tells them
//      apart;
//   4. the response status line and headers are traced;
//   5. the open response is handed back, body unread.
//
// Requests awaited together take the same steps through an ExchangeBatch
// (below); only step 5 differs: each answer comes back read whole.
//
// Callers map the outcome onto their own errors and statuses; none of them
// traces a request head or talks to the HTTP client directly. Whether
// anything is traced is the tracer's: the run's tracer (Context::tracer)
// under --verbose, or a default-made Tracer for the calls that are never
// traced (sign-in calls, the release check, downloads, presigned uploads).

#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/http_batch.h"
#include "api/http_client.h"
#include "api/http_types.h"
#include "api/trace.h"

namespace brv::api {

HttpResult<OpenResponse> exchange(const HttpClient& client, HttpRequest request, const Tracer& trace,
                                  const nlohmann::json* traced_body = nullptr);

// True for an error of steps 1 and 3 that means the request could not be
// built; false for a failure to send it or to hear back.
inline bool failed_to_build(const HttpError& error) { return error.kind == HttpErrorKind::Build; }

namespace detail {
class RequestTraceOnce;
}  // namespace detail

// The exchange step for requests awaited together: every added request runs
// at the same time on the caller's thread (an HttpBatch: curl's multi
// interface, each request on its own connection), and each takes the steps
// above as if it were sent alone. A request that fails the check is not
// traced and comes back failed from the next poll; a member that fails to
// build or send, or answers with any status, leaves the others running.
//
//   ExchangeBatch batch(client.http, client.trace);
//   ExchangeBatch::Id a = batch.add(first), b = batch.add(second);  // traced here
//   for (ExchangeBatch::Finished& done : batch.wait_all()) ...       // answers traced here
//
// Requests are traced as they are added, answers as they come back, so the
// trace of several requests may interleave; each line names its request.
class ExchangeBatch {
public:
  using Id = HttpBatch::Id;
  using Finished = HttpBatch::Finished;

  ExchangeBatch(const HttpClient& client, Tracer trace);
  ~ExchangeBatch();
  ExchangeBatch(const ExchangeBatch&) = delete;
  ExchangeBatch& operator=(const ExchangeBatch&) = delete;

  // Steps 1 and 2, then the request joins the batch; it starts moving on the
  // next poll. Ids count from 0 in the order of adding. `traced_body` is
  // only read during the call.
  Id add(HttpRequest request, const nlohmann::json* traced_body = nullptr);

  // Moves every request along, waiting up to `wait` for activity (or for
  // `watch_fd` to become readable), and returns the members that have ended
  // since the last call, their answers traced.
  std::vector<Finished> poll(std::chrono::milliseconds wait, int watch_fd = -1);

  // Whether the last poll's wait saw `watch_fd` readable (false when it
  // returned without waiting).
  bool watched_ready() const { return batch_.watched_ready(); }

  // Runs every pending request to its end; results ordered by id.
  std::vector<Finished> wait_all();

  // Requests added and not yet returned.
  std::size_t pending() const { return batch_.pending(); }

  // Makes a poll that is waiting return early. Safe from any thread.
  void wake() { batch_.wake(); }

private:
  std::vector<Finished> traced(std::vector<Finished> finished);

  Tracer trace_;
  RequestChecker checker_;
  // The request traces of members that have not ended; a multipart form's
  // is written when its head goes out, or when the member ends first.
  std::vector<std::pair<Id, std::shared_ptr<detail::RequestTraceOnce>>> open_traces_;
  HttpBatch batch_;
};

}  // namespace brv::api
