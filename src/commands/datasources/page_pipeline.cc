#include "commands/datasources/page_pipeline.h"

#include <algorithm>
#include <system_error>

namespace brv::commands::datasources {

// Each thread sleeps on a condition of its own and is woken only when it
// sleeps: a thread that is behind finds the next batch without a wake-up.
template <class Ready>
void PagePipeline::wait_for(std::unique_lock<std::mutex>& lock, Sleeper& sleeper, Ready ready) {
  while (!ready()) {
    ++sleeper.sleeping;
    sleeper.wake.wait(lock);
    --sleeper.sleeping;
  }
}

void PagePipeline::Wakes::add(Sleeper& sleeper, std::size_t count) {
  // Called with the lock held.
  if (sleeper.sleeping == 0 || count == 0) return;
  for (Wake& wake : wakes_) {
    if (wake.sleeper == nullptr || wake.sleeper == &sleeper) {
      wake.sleeper = &sleeper;
      wake.count = std::min(wake.count + count, sleeper.sleeping);
      wake.all = wake.count == sleeper.sleeping;
      return;
    }
  }
}

void PagePipeline::Wakes::send() {
  // Called with the lock let go.
  for (Wake& wake : wakes_) {
    if (wake.sleeper == nullptr) return;
    if (wake.all) {
      wake.sleeper->wake.notify_all();
    } else {
      for (std::size_t k = 0; k < wake.count; ++k) wake.sleeper->wake.notify_one();
    }
    wake = Wake{};
  }
}

PagePipeline::~PagePipeline() {
  Wakes wakes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
      wakes.add(reading_, kReaders);
    wakes.add(taking_);
  }
  wakes.send();
  for (std::thread& reader : readers_) {
    if (reader.joinable()) reader.join();
  }
  if (taker_.joinable()) taker_.join();
}

PageBatch& PagePipeline::next() {
  Wakes wakes;
  std::unique_lock<std::mutex> lock(mutex_);
  if (busy_[filling_]) {
    release_locked(wakes);
    lock.unlock();
    wakes.send();
    lock.lock();
  }
  wait_for(lock, calling_, [this] { return !busy_[filling_]; });
  PageBatch& batch = batches_[filling_];
  done_reading_[filling_] = false;
  batch.read = false;
  batch.results = json::Tape::npos;
  batch.count = 0;
  batch.number = submitted_;
  return batch;
}

void PagePipeline::start() {
  started_ = true;
  std::size_t made = 0;
  try {
    for (; made < kReaders; ++made) readers_[made] = std::thread([this] { reading(); });
    taker_ = std::thread([this] { taking(); });
    threaded_ = true;
  } catch (const std::system_error&) {
    // No threads to be had: each batch is read and taken when handed over.
    Wakes wakes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      wakes.add(reading_, kReaders);
    }
    wakes.send();
    for (std::size_t k = 0; k < made; ++k) readers_[k].join();
    stopping_ = false;
  }
}

void PagePipeline::submit() {
  const std::size_t handed = filling_;
  filling_ = (filling_ + 1) % kBatches;
  ++submitted_;
  if (!started_) start();
  if (!threaded_) {
    read_batch(batches_[handed]);
    take_batch(batches_[handed]);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  busy_[handed] = true;
  to_read_.push_back(handed);
  ++unreleased_;
}

void PagePipeline::release() {
  // The threads are made while the first request is out.
  if (!started_) start();
  if (!threaded_) return;
  Wakes wakes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    release_locked(wakes);
  }
  wakes.send();
}

void PagePipeline::release_locked(Wakes& wakes) {
  wakes.add(reading_, unreleased_);
  unreleased_ = 0;
}

void PagePipeline::read_batch(PageBatch& batch) {
  if (stopped_before(batch.number, Step::Read)) return;
  if (Status status = read_(batch); !status) fail(batch.number, Step::Read, std::move(status).error());
}

void PagePipeline::take_batch(PageBatch& batch) {
  if (stopped_before(batch.number, Step::Take)) return;
  if (Status status = take_(batch); !status) fail(batch.number, Step::Take, std::move(status).error());
}

// A failure's place as one number that orders places as the query would
// come to them.
std::uint64_t PagePipeline::place(std::size_t number, Step step) {
  return static_cast<std::uint64_t>(number) * 4 + static_cast<std::uint64_t>(step);
}

void PagePipeline::fail_locked(std::size_t number, Step step, CliError error) {
  const std::uint64_t at = place(number, step);
  if (at >= failed_at_.load(std::memory_order_relaxed)) return;
  failure_ = std::move(error);
  failed_at_.store(at, std::memory_order_release);
}

void PagePipeline::fail(std::size_t number, Step step, CliError error) {
  std::lock_guard<std::mutex> lock(mutex_);
  fail_locked(number, step, std::move(error));
}

// Called from a thread's catch: the exception is thrown again by finish(),
// and the batch's step keeps its place as a failure meanwhile.
void PagePipeline::keep_thrown(std::size_t number, Step step, std::string_view message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!thrown_) thrown_ = std::current_exception();
  fail_locked(number, step, CliError::message(std::string(message)));
}

bool PagePipeline::stopped_before(std::size_t number, Step step) const {
  return failed_at_.load(std::memory_order_acquire) < place(number, step);
}

bool PagePipeline::failed() const { return failed_at_.load(std::memory_order_acquire) != kNoFailure; }

Status PagePipeline::finish() {
  Wakes wakes;
  std::unique_lock<std::mutex> lock(mutex_);
  release_locked(wakes);
  // Nothing more is handed over: each thread ends once it has done its
  // part of what is, while the last batches are still being read and taken.
  stopping_ = true;
  wakes.add(reading_, kReaders);
  lock.unlock();
  wakes.send();
  lock.lock();
  wait_for(lock, calling_, [this] {
    for (const bool busy : busy_) {
      if (busy) return false;
    }
    return true;
  });
  if (thrown_) std::rethrow_exception(thrown_);
  if (failure_) return *failure_;
  return {};
}

void PagePipeline::reading() {
  for (;;) {
    std::size_t handed = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wait_for(lock, reading_, [this] { return stopping_ || !to_read_.empty(); });
      if (to_read_.empty()) return;
      handed = to_read_.front();
      to_read_.pop_front();
    }
    PageBatch& batch = batches_[handed];
    try {
      read_batch(batch);
    } catch (...) {
      keep_thrown(batch.number, Step::Read, "Failed to read the data source query response");
    }
    Wakes wakes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_reading_[handed] = true;
      if (handed == taking_next_) wakes.add(taking_);
    }
    wakes.send();
  }
}

// Takes the batches in the order they were handed over: each as soon as it
// is read, whichever reading thread had it.
void PagePipeline::taking() {
  for (;;) {
    std::size_t handed = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wait_for(lock, taking_, [this] {
        return (busy_[taking_next_] && done_reading_[taking_next_]) || (stopping_ && !busy_[taking_next_]);
      });
      if (!busy_[taking_next_]) return;
      handed = taking_next_;
    }
    PageBatch& batch = batches_[handed];
    try {
      take_batch(batch);
    } catch (...) {
      keep_thrown(batch.number, Step::Take, "Failed to take the data source pages");
    }
    Wakes wakes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_[handed] = false;
      taking_next_ = (taking_next_ + 1) % kBatches;
      wakes.add(calling_);
    }
    wakes.send();
  }
}

}  // namespace brv::commands::datasources
