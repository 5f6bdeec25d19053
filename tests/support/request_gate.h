#pragma once

// Shows that requests run together without reading a clock: the routes of a
// gate hold each request they receive until the gate opens, which it does
// once `count` requests are held at the same time (or when the test opens
// it). A client that sent them one after another would leave the first held
// alone until its patience ran out; the gate then lets it and every later
// request go unheld, and met() says so.

#include <chrono>
#include <cstddef>
#include <memory>

#include "support/fake_brivel.h"

namespace brv::testing {

class RequestGate {
public:
  // `count` 0: only open() opens the gate. `patience` bounds how long one
  // request is held, so a client that never sends the others is answered.
  explicit RequestGate(std::size_t count,
                       std::chrono::milliseconds patience = std::chrono::seconds(30));

  // A route answer: `response`, once the gate is open.
  FakeBrivel::Handler hold(FakeResponse response) const;
  // Opens the gate from the test.
  void open() const;
  // Whether `count` requests were held at once, none let go before.
  bool met() const;
  // How many requests have reached the gate's routes.
  std::size_t arrived() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace brv::testing
