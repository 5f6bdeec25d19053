#pragma once

// Receiving a long body beside the work on it: a thread of its own reads the
// next pieces of an open response while the caller handles the pieces
// already in, so that the time spent receiving and the time spent handling
// overlap instead of adding up.
//
//   api::BodyReadAhead body(response);
//   while (true) { auto more = body.read_chunk(chunk); ... }
//
// The pieces, the end and a failure come out of read_chunk() as they would
// from OpenResponse::read_chunk(), in the same order. The thread reads one
// piece ahead and no more: a reader slower than the wire holds it back
// rather than growing memory.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "api/http_client.h"

namespace brv::api {

class BodyReadAhead {
public:
  // Starts reading `response`, which must outlive this object and must not
  // be used otherwise until this object is gone. A receive that waits for
  // the server looks whether it is still wanted at least every
  // `longest_wait`; going away wakes it at once in any case.
  explicit BodyReadAhead(OpenResponse& response, std::chrono::milliseconds longest_wait = kLongestReceiveWait);
  // Stops the thread (a read under way is woken) and waits for it.
  ~BodyReadAhead();
  BodyReadAhead(const BodyReadAhead&) = delete;
  BodyReadAhead& operator=(const BodyReadAhead&) = delete;

  // The next piece into `chunk` (replacing what it held), waiting until one
  // is in; false at the end of the body; the failure of the read that
  // failed. After false or a failure, every later call answers the same.
  HttpResult<bool> read_chunk(std::string& chunk);

private:
  struct Piece {
    std::string bytes;
    HttpResult<bool> more = true;
  };

  void run();

  OpenResponse& response_;
  std::chrono::milliseconds longest_wait_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;  // a piece is waiting
  std::condition_variable taken_;    // the waiting piece was taken
  std::optional<Piece> waiting_;
  std::string spare_;  // the buffer last handed back, reused for the next read
  std::thread thread_;
};

}  // namespace brv::api
