#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "error/result.h"
#include "json/tape.h"

namespace brv::commands::datasources {

// One response of the query, read into a tape over its body, and how many
// of the elements of its "results" array are taken.
struct PageBatch {
  std::string body;
  json::Tape tape;
  json::Tape::Index results = json::Tape::npos;
  std::size_t count = 0;
};

// The pages of each response taken (rendered, set aside) on a thread of its
// own while the next response is fetched, in the order they came. Two
// batches take turns: one is filled while the other is taken. The first
// failure of `take` ends the taking; the pages after it are dropped.
class PagePipeline {
public:
  using Take = std::function<Status(const json::Tape& tape, json::Tape::Index page)>;

  explicit PagePipeline(Take take) : take_(std::move(take)) {}
  ~PagePipeline();
  PagePipeline(const PagePipeline&) = delete;
  PagePipeline& operator=(const PagePipeline&) = delete;

  // The batch to fill next, once the taking has let it go.
  PageBatch& next();
  // Hands the batch that next() gave over to be taken.
  void submit();
  // Whether a page taken so far has failed.
  bool failed();
  // Waits until every batch handed over has been taken; the first failure.
  Status finish();

private:
  void take_batch(PageBatch& batch);
  void run();

  Take take_;
  std::array<PageBatch, 2> batches_;
  std::array<bool, 2> busy_{};  // handed over and not taken yet
  std::size_t filling_ = 0;
  std::deque<std::size_t> queued_;
  std::optional<CliError> error_;
  bool stopping_ = false;
  bool threaded_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace brv::commands::datasources
