// The page pipeline reads responses on several threads at once, takes them
// in the order they were handed over, and ends with the failure a query
// doing one thing after another would have met first.
#include "commands/datasources/page_pipeline.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace brv::commands::datasources {
namespace {

struct Outcome {
  std::vector<std::size_t> read;   // sorted
  std::vector<std::size_t> taken;  // in the order taken
  std::string error;               // empty: none
};

// Hands `batches` batches over; the reading of batch `read_fails` fails,
// and the taking of batch `take_fails`.
Outcome run(std::size_t batches, std::optional<std::size_t> read_fails = std::nullopt,
            std::optional<std::size_t> take_fails = std::nullopt) {
  Outcome outcome;
  std::mutex mutex;
  {
    PagePipeline pipeline(
        [&](PageBatch& batch) -> Status {
          // Every third reading is slow, so that the reading threads finish
          // out of the order the batches came in.
          if (batch.number % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
          {
            std::lock_guard<std::mutex> lock(mutex);
            outcome.read.push_back(batch.number);
          }
          if (batch.number == read_fails) return CliError::message("read " + std::to_string(batch.number));
          batch.text = std::to_string(batch.number);
          return {};
        },
        [&](PageBatch& batch) -> Status {
          EXPECT_EQ(batch.text, std::to_string(batch.number));
          outcome.taken.push_back(batch.number);
          if (batch.number == take_fails) return CliError::message("take " + std::to_string(batch.number));
          return {};
        });
    for (std::size_t k = 0; k < batches; ++k) {
      pipeline.next();
      pipeline.submit();
      if (k % 2 == 1) pipeline.release();
    }
    Status finished = pipeline.finish();
    if (!finished) outcome.error = finished.error().message();
  }
  std::sort(outcome.read.begin(), outcome.read.end());
  return outcome;
}

std::vector<std::size_t> numbers(std::size_t from, std::size_t to) {
  std::vector<std::size_t> all;
  for (std::size_t n = from; n < to; ++n) all.push_back(n);
  return all;
}

TEST(PagePipeline, TakesEveryBatchOnceInTheOrderHandedOver) {
  const Outcome outcome = run(200);
  EXPECT_EQ(outcome.read, numbers(0, 200));
  EXPECT_EQ(outcome.taken, numbers(0, 200));
  EXPECT_EQ(outcome.error, "");
}

TEST(PagePipeline, EndsWithTheEarliestFailure) {
  // A reading that fails stops the taking there; a taking that fails
  // before it wins over it; in one batch, its reading comes first.
  const Outcome read_fails = run(40, 7);
  EXPECT_EQ(read_fails.taken, numbers(0, 7));
  EXPECT_EQ(read_fails.error, "read 7");

  const Outcome both = run(40, 7, 5);
  EXPECT_EQ(both.taken, numbers(0, 6));
  EXPECT_EQ(both.error, "take 5");

  const Outcome same_batch = run(40, 5, 5);
  EXPECT_EQ(same_batch.taken, numbers(0, 5));
  EXPECT_EQ(same_batch.error, "read 5");
}

}  // namespace
}  // namespace brv::commands::datasources
