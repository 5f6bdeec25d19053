/*
 * Holds fake-server requests until enough arrive together. Every handler from hold() shares one
 * State through a shared_ptr, so routes keep it alive beyond the RequestGate. Each call counts
 * itself, and the count-th opens the gate; the others wait on the condition variable for up to
 * `patience`. A wait that times out sets gave_up, after which no request opens the gate as met or
 * waits.
 */
#include "support/request_gate.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace brv::testing {

struct RequestGate::State {
  std::size_t count = 0;
  std::chrono::milliseconds patience{0};
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t arrived = 0;
  bool open = false;
  bool met = false;
  bool gave_up = false;
};

RequestGate::RequestGate(std::size_t count, std::chrono::milliseconds patience)
    : state_(std::make_shared<State>()) {
  state_->count = count;
  state_->patience = patience;
}

FakeBrivel::Handler RequestGate::hold(FakeResponse response) const {
  return [state = state_, response = std::move(response)](const LoggedRequest&) {
    std::unique_lock<std::mutex> lock(state->mutex);
    ++state->arrived;
    // With count 3, the third request held opens the gate for all three. Count 0 never matches, so
    // only open() opens it.
    if (state->count > 0 && state->arrived >= state->count && !state->gave_up && !state->open) {
      state->open = true;
      state->met = true;
      state->changed.notify_all();
    }
    // Once one request was let go unmet, the others are not held either.
    if (!state->gave_up && !state->changed.wait_for(lock, state->patience, [&] { return state->open; })) {
      state->gave_up = true;
    }
    return response;
  };
}

void RequestGate::open() const {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->open = true;
  }
  // Notified after unlocking; waiters recheck `open` under the mutex.
  state_->changed.notify_all();
}

bool RequestGate::met() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->met;
}

std::size_t RequestGate::arrived() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->arrived;
}

}  // namespace brv::testing
