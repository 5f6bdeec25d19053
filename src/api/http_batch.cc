#include "api/http_batch.h"

#include <algorithm>

#include "api/curl_library.h"
#include "api/http_exchange.h"

namespace brv::api {

struct HttpBatch::State {
  std::shared_ptr<detail::ClientCore> core;
  std::unique_ptr<detail::Lane> lane;
  struct Entry {
    Id id;
    std::unique_ptr<detail::Exchange> exchange;
    std::optional<HttpError> start_error;
  };
  std::vector<Entry> entries;  // not yet returned
  Id next_id = 0;
  bool added = false;  // requests added since transfers were last moved along

  std::vector<Finished> collect() {
    std::vector<Finished> finished;
    auto it = entries.begin();
    while (it != entries.end()) {
      if (it->start_error) {
        finished.push_back({it->id, *it->start_error});
      } else if (it->exchange->done()) {
        if (auto error = it->exchange->failure()) {
          finished.push_back({it->id, *error});
        } else {
          finished.push_back({it->id, it->exchange->take_response()});
        }
      } else {
        ++it;
        continue;
      }
      it = entries.erase(it);
    }
    return finished;
  }
};

HttpBatch::HttpBatch(const HttpClient& client) : state_(std::make_unique<State>()) {
  state_->core = client.core_;
  state_->lane = state_->core->acquire_lane();
}

HttpBatch::~HttpBatch() {
  state_->entries.clear();  // removes unfinished handles from the multi handle
  state_->core->release_lane(std::move(state_->lane));
}

HttpBatch::Id HttpBatch::add(HttpRequest request) {
  State::Entry entry{state_->next_id++,
                     std::make_unique<detail::Exchange>(*state_->lane, *state_->core, std::move(request)),
                     std::nullopt};
  entry.start_error = entry.exchange->start();
  state_->added = true;
  Id id = entry.id;
  state_->entries.push_back(std::move(entry));
  return id;
}

std::vector<HttpBatch::Finished> HttpBatch::poll(std::chrono::milliseconds wait, int watch_fd) {
  const CurlLibrary& curl = curl_library();
  std::vector<Finished> finished = state_->collect();
  if (!finished.empty() || state_->entries.empty()) return finished;
  // One wait over every transfer's socket and the watched descriptor; the
  // transfers are moved along only when a socket is ready, one of curl's
  // timers is due or a request was added (curl checks every transfer's
  // socket again on each move, which a busy caller would pay for nothing).
  curl_waitfd watched{};
  watched.fd = watch_fd;
  watched.events = CURL_WAIT_POLLIN;
  int ready = 0;
  curl.multi_poll(state_->lane->multi(), watch_fd >= 0 ? &watched : nullptr, watch_fd >= 0 ? 1 : 0,
                  static_cast<int>(std::max(wait.count(), 0L)), &ready);
  long due_in = -1;
  curl.multi_timeout(state_->lane->multi(), &due_in);
  if (ready > 0 || due_in == 0 || state_->added) {
    state_->added = false;
    int running = 0;
    curl.multi_perform(state_->lane->multi(), &running);
    detail::collect_finished(*state_->lane);
  }
  return state_->collect();
}

std::size_t HttpBatch::pending() const { return state_->entries.size(); }

std::vector<HttpBatch::Finished> HttpBatch::wait_all() {
  detail::drive(*state_->lane, [] { return false; });
  auto finished = state_->collect();
  std::sort(finished.begin(), finished.end(),
            [](const Finished& a, const Finished& b) { return a.id < b.id; });
  return finished;
}

void HttpBatch::wake() { curl_library().multi_wakeup(state_->lane->multi()); }

}  // namespace brv::api
