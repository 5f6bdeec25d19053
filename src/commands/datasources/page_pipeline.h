#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "error/result.h"
#include "json/response_outline.h"
#include "json/tape.h"

namespace brv::commands::datasources {

// One response of the query: its body, read into a tape over it, and how
// many of the elements of its "results" array are taken.
struct PageBatch {
  std::string body;
  json::Tape tape;
  std::string text;   // what the reading made of the taken pages for the taking, if anything
  bool read = false;  // the tape holds the body already
  json::ResponseOutline outline;  // as the page loop took it
  json::Tape::Index results = json::Tape::npos;
  std::size_t count = 0;
  std::size_t number = 0;  // the response's place in the query, from 0
};

// The responses of a query read and their pages taken (rendered, set aside)
// on threads of their own, while the next response is fetched: two reading
// threads, each reading a response of its own (so two responses are read
// at once), and a taking thread that takes the responses read in the order
// of arrival. Five batches take turns, so that a reading or a taking that
// falls behind for a page or two (on a busy machine) does not hold up the
// next request; memory stays that of five responses, whatever the page
// count.
//
// Failures are kept with the place where they would have stopped a query
// that did one thing after another: the response's number, then the step
// (its request, its reading, its taking, what comes after). finish() gives
// the earliest.
class PagePipeline {
public:
  enum class Step { Request, Read, Take, After };
  // Reads the batch's body into its tape (unless `read`) and sets `results`;
  // may prepare `text`. Called for several batches at once.
  using Read = std::function<Status(PageBatch& batch)>;
  // Takes the batch's pages; called for one batch at a time, in order.
  using Take = std::function<Status(PageBatch& batch)>;

  PagePipeline(Read read, Take take) : read_(std::move(read)), take_(std::move(take)) {}
  ~PagePipeline();
  PagePipeline(const PagePipeline&) = delete;
  PagePipeline& operator=(const PagePipeline&) = delete;

  // The batch to fill next, once the threads have let it go.
  PageBatch& next();
  // Hands the batch that next() gave over. The threads are woken for it by
  // release(), or at the latest when the caller waits on them (next(),
  // finish()): waking a thread costs the caller time it may rather spend on
  // the next request first.
  void submit();
  // Wakes the threads for the batches handed over since (making them first
  // if need be).
  void release();
  // Keeps a failure of the caller's own.
  void fail(std::size_t number, Step step, CliError error);
  // Whether a failure is kept.
  bool failed() const;
  // Waits until every batch handed over has been taken (nothing is handed
  // over after); the earliest failure.
  Status finish();

private:
  static constexpr std::size_t kBatches = 5;
  static constexpr std::size_t kReaders = 2;

  struct Sleeper;
  class Wakes;
  static std::uint64_t place(std::size_t number, Step step);
  void fail_locked(std::size_t number, Step step, CliError error);
  void keep_thrown(std::size_t number, Step step, std::string_view message);
  bool stopped_before(std::size_t number, Step step) const;
  void read_batch(PageBatch& batch);
  void take_batch(PageBatch& batch);
  void reading();
  void taking();
  void start();
  void release_locked(Wakes& wakes);

  Read read_;
  Take take_;
  std::array<PageBatch, kBatches> batches_;
  std::array<bool, kBatches> busy_{};  // handed over and not taken yet
  std::array<bool, kBatches> done_reading_{};
  std::size_t filling_ = 0;
  std::size_t taking_next_ = 0;  // the batch to take next (batches are taken in turn)
  std::size_t submitted_ = 0;
  std::size_t unreleased_ = 0;  // batches handed over that the reader was not woken for
  std::deque<std::size_t> to_read_;
  // The earliest failure and its place; its place can be read without the
  // lock (kNoFailure when there is none).
  static constexpr std::uint64_t kNoFailure = ~std::uint64_t{0};
  std::optional<CliError> failure_;
  std::atomic<std::uint64_t> failed_at_{kNoFailure};
  std::exception_ptr thrown_;  // by a thread (memory exhaustion), thrown again by finish()
  bool stopping_ = false;
  bool threaded_ = false;
  bool started_ = false;
  // A thread that may sleep until another one has done its part.
  struct Sleeper {
    std::condition_variable wake;
    std::size_t sleeping = 0;
  };
  // The wake-ups decided with the lock held, sent once it is let go (a
  // thread woken with the lock still held would at once sleep again on the
  // lock).
  class Wakes {
  public:
    void add(Sleeper& sleeper, std::size_t count = 1);
    void send();

  private:
    struct Wake {
      Sleeper* sleeper = nullptr;
      std::size_t count = 0;
      bool all = false;
    };
    std::array<Wake, 3> wakes_{};  // room for each of the three sleepers
  };
  template <class Ready>
  static void wait_for(std::unique_lock<std::mutex>& lock, Sleeper& sleeper, Ready ready);

  std::mutex mutex_;
  Sleeper calling_;  // the caller's thread
  Sleeper reading_;  // the reading threads
  Sleeper taking_;
  std::array<std::thread, kReaders> readers_;
  std::thread taker_;
};

}  // namespace brv::commands::datasources
