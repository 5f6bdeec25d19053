#include "commands/datasources/page_pipeline.h"

#include <system_error>

namespace brv::commands::datasources {

PagePipeline::~PagePipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

PageBatch& PagePipeline::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_[filling_]; });
  return batches_[filling_];
}

void PagePipeline::submit() {
  const std::size_t handed = filling_;
  filling_ ^= 1;
  if (!threaded_ && !thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
      threaded_ = true;
    } catch (const std::system_error&) {
      // No thread to be had: the pages are taken here and now.
    }
  }
  if (!threaded_) {
    take_batch(batches_[handed]);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_[handed] = true;
    queued_.push_back(handed);
  }
  changed_.notify_all();
}

bool PagePipeline::failed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_.has_value();
}

Status PagePipeline::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_[0] && !busy_[1]; });
  if (error_) return *error_;
  return {};
}

void PagePipeline::take_batch(PageBatch& batch) {
  if (failed()) return;
  const json::Tape& tape = batch.tape;
  std::size_t taken = 0;
  for (json::Tape::Index page = batch.results + 1; taken < batch.count; page = tape.end(page), ++taken) {
    if (Status status = take_(tape, page); !status) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!error_) error_ = std::move(status).error();
      return;
    }
  }
}

void PagePipeline::run() {
  for (;;) {
    std::size_t handed = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
      if (queued_.empty()) return;
      handed = queued_.front();
      queued_.pop_front();
    }
    take_batch(batches_[handed]);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_[handed] = false;
    }
    changed_.notify_all();
  }
}

}  // namespace brv::commands::datasources
