#include "api/body_read_ahead.h"

#include <utility>

namespace brv::api {

BodyReadAhead::BodyReadAhead(OpenResponse& response, std::chrono::milliseconds longest_wait)
    : response_(response), longest_wait_(longest_wait), thread_([this] { run(); }) {}

BodyReadAhead::~BodyReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  taken_.notify_all();
  response_.wake();
  thread_.join();
}

void BodyReadAhead::run() {
  for (;;) {
    std::string bytes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bytes.swap(spare_);
    }
    bytes.clear();
    // The buffer handed back becomes the one the next receive appends to.
    // Room set aside for what one turn of the transfer takes in (libcurl
    // reads up to a hundred of its 16 KiB buffers in a turn) keeps a piece
    // from outgrowing it: growing copies the piece and takes fresh memory
    // each time, which costs more than receiving it. Pages are only taken
    // as they are written.
    constexpr std::size_t kPieceRoom = 2 * 1024 * 1024;
    bytes.reserve(kPieceRoom);
    HttpResult<bool> more = response_.read_chunk_until(bytes, stop_, longest_wait_);
    std::unique_lock<std::mutex> lock(mutex_);
    // The piece before this one must be taken first: one piece waits at most.
    taken_.wait(lock, [this] { return stop_ || !waiting_; });
    if (stop_) return;
    const bool last = !more || !*more;
    if (last) bytes.clear();
    waiting_.emplace(Piece{std::move(bytes), std::move(more)});
    arrived_.notify_one();
    if (last) return;
  }
}

HttpResult<bool> BodyReadAhead::read_chunk(std::string& chunk) {
  std::unique_lock<std::mutex> lock(mutex_);
  arrived_.wait(lock, [this] { return waiting_.has_value(); });
  if (!waiting_->more || !*waiting_->more) return waiting_->more;  // the end stays
  chunk.swap(waiting_->bytes);
  spare_ = std::move(waiting_->bytes);
  waiting_.reset();
  lock.unlock();
  taken_.notify_one();
  return true;
}

}  // namespace brv::api
