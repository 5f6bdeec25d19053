#include "api/http_batch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>

#include "api/curl_library.h"
#include "api/curl_transfer.h"

namespace brv::api {

// poll() hears of every transfer's socket through curl's socket callback
// and asks curl when its next timer is due, so that a wait moves only the
// transfers whose socket is ready (curl_multi_socket_action) instead of
// asking curl to look at each of them again (curl_multi_perform), which
// costs a system call per transfer. The wait itself is one poll(2) over
// those sockets, the watched descriptor and the batch's wake-up counter, so
// it tells at once which of them are ready.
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

  // The sockets curl wants to hear of, with the poll events each waits for.
  std::unordered_map<curl_socket_t, short> sockets;
  // What the last wait polled (kept to spare an allocation per wait).
  std::vector<pollfd> fds;
  // Written by wake(); read empty by the wait it ends.
  int wake_fd = -1;
  bool watched_ready = false;

  static int on_socket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto& sockets = static_cast<State*>(self)->sockets;
    if (what == CURL_POLL_REMOVE) {
      sockets.erase(socket);
      return 0;
    }
    short events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= POLLIN;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= POLLOUT;
    sockets[socket] = events;
    return 0;
  }

  void listen() {
    const CurlLibrary& curl = curl_library();
    curl.multi_setopt(lane->multi(), CURLMOPT_SOCKETFUNCTION, &State::on_socket);
    curl.multi_setopt(lane->multi(), CURLMOPT_SOCKETDATA, this);
  }

  // The lane goes back to the pool without the callbacks that point here.
  void stop_listening() {
    const CurlLibrary& curl = curl_library();
    curl.multi_setopt(lane->multi(), CURLMOPT_SOCKETFUNCTION, static_cast<curl_socket_callback>(nullptr));
    curl.multi_setopt(lane->multi(), CURLMOPT_SOCKETDATA, nullptr);
  }

  // Milliseconds until curl's next timer is due (none: no timer).
  std::optional<std::chrono::milliseconds> timer() const {
    long due_in = -1;
    curl_library().multi_timeout(lane->multi(), &due_in);
    if (due_in < 0) return std::nullopt;
    return std::chrono::milliseconds(due_in);
  }
  bool timer_due() const { return timer() == std::chrono::milliseconds(0); }

  void run_timer() {
    int running = 0;
    curl_library().multi_socket_action(lane->multi(), CURL_SOCKET_TIMEOUT, 0, &running);
  }

  // One wait of up to `timeout` over every transfer's socket, `watch_fd`
  // and the wake-up counter; then only the transfers whose socket is ready
  // move. Returns how many descriptors were ready.
  int wait_and_run(std::chrono::milliseconds timeout, int watch_fd) {
    fds.clear();
    for (const auto& [socket, events] : sockets) fds.push_back(pollfd{socket, events, 0});
    const std::size_t own = fds.size();
    if (watch_fd >= 0) fds.push_back(pollfd{watch_fd, POLLIN, 0});
    if (wake_fd >= 0) fds.push_back(pollfd{wake_fd, POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
    if (ready <= 0) return 0;
    const CurlLibrary& curl = curl_library();
    for (std::size_t i = 0; i < own; ++i) {
      const pollfd& fd = fds[i];
      if (fd.revents == 0) continue;
      int mask = 0;
      if (fd.revents & (POLLIN | POLLHUP)) mask |= CURL_CSELECT_IN;
      if (fd.revents & POLLOUT) mask |= CURL_CSELECT_OUT;
      if (fd.revents & (POLLERR | POLLNVAL)) mask |= CURL_CSELECT_ERR;
      int running = 0;
      curl.multi_socket_action(lane->multi(), fd.fd, mask, &running);
    }
    std::size_t next = own;
    if (watch_fd >= 0) watched_ready = fds[next++].revents != 0;
    if (wake_fd >= 0 && fds[next].revents != 0) {
      std::uint64_t count = 0;
      (void)!::read(wake_fd, &count, sizeof count);
    }
    return ready;
  }

  // Moves every transfer along, whichever socket it waits on.
  void run_all() {
    int running = 0;
    curl_library().multi_perform(lane->multi(), &running);
  }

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
  state_->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  state_->core = client.core_;
  state_->lane = state_->core->acquire_lane();
  state_->listen();
}

HttpBatch::~HttpBatch() {
  state_->entries.clear();  // removes unfinished handles from the multi handle
  state_->stop_listening();
  state_->core->release_lane(std::move(state_->lane));
  if (state_->wake_fd >= 0) ::close(state_->wake_fd);
}

HttpBatch::Id HttpBatch::add(HttpRequest request, bool checked) {
  State::Entry entry{state_->next_id++,
                     std::make_unique<detail::Exchange>(*state_->lane, *state_->core, std::move(request)),
                     std::nullopt};
  entry.start_error = entry.exchange->start(checked);
  Id id = entry.id;
  state_->entries.push_back(std::move(entry));
  return id;
}

std::vector<HttpBatch::Finished> HttpBatch::poll(std::chrono::milliseconds wait, int watch_fd) {
  state_->watched_ready = false;
  std::vector<Finished> finished = state_->collect();
  if (!finished.empty() || state_->entries.empty()) return finished;
  // A due timer first: a request just added starts here.
  if (state_->timer_due()) {
    state_->run_timer();
    detail::collect_finished(*state_->lane);
    finished = state_->collect();
    if (!finished.empty()) return finished;
  }
  // One wait over every transfer's socket and the watched descriptor, until
  // curl's next timer at the latest; then only what is ready moves.
  std::chrono::milliseconds timeout = std::max(wait, std::chrono::milliseconds(0));
  bool until_timer = false;
  if (const auto due_in = state_->timer(); due_in && *due_in < timeout) {
    timeout = *due_in;
    until_timer = true;
  }
  const int ready = state_->wait_and_run(timeout, watch_fd);
  if (until_timer || state_->timer_due()) {
    state_->run_timer();
  } else if (ready == 0 && timeout.count() > 0) {
    // The whole wait passed with nothing ready: a transfer whose socket was
    // announced before this batch listened (or moved by wait_all) is moved
    // anyway, as a safety net.
    state_->run_all();
  }
  detail::collect_finished(*state_->lane);
  return state_->collect();
}

bool HttpBatch::watched_ready() const { return state_->watched_ready; }

std::size_t HttpBatch::pending() const { return state_->entries.size(); }

std::vector<HttpBatch::Finished> HttpBatch::wait_all() {
  detail::drive(*state_->lane, [] { return false; });
  auto finished = state_->collect();
  std::sort(finished.begin(), finished.end(),
            [](const Finished& a, const Finished& b) { return a.id < b.id; });
  return finished;
}

void HttpBatch::wake() {
  const std::uint64_t one = 1;
  if (state_->wake_fd >= 0) (void)!::write(state_->wake_fd, &one, sizeof one);
}

}  // namespace brv::api
