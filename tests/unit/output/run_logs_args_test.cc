/*
 * Checks read_run_logs_args, which takes each run-logs argument from a MatchedValues source in a
 * fixed order and builds RunLogsArgs. FakeMatches serves the values from a map, removes each one
 * once taken, and records every id asked for. The tests can therefore check the read order, that
 * nothing is left over, and where reading stops when a required value is missing.
 */
#include "output/run_logs_args.h"

#include <gtest/gtest.h>

#include <map>
#include <variant>
#include <vector>

namespace brv::output {
namespace {

// A match result held in a map; records the ids read, in order.
class FakeMatches : public MatchedValues {
public:
  using Value = std::variant<std::string, bool>;
  explicit FakeMatches(std::map<std::string, Value> values) : values_(std::move(values)) {}

  // The id is recorded before the lookup, so an id that is missing still counts as read. std::get
  // throws if the id holds a flag instead of text.
  std::optional<std::string> take_text(std::string_view id) override {
    read_.emplace_back(id);
    auto it = values_.find(std::string(id));
    if (it == values_.end()) return std::nullopt;
    std::string value = std::get<std::string>(it->second);
    // Erasing each taken value lets left() count only values that were never taken.
    values_.erase(it);
    return value;
  }
  std::optional<bool> take_flag(std::string_view id) override {
    read_.emplace_back(id);
    auto it = values_.find(std::string(id));
    if (it == values_.end()) return std::nullopt;
    bool value = std::get<bool>(it->second);
    values_.erase(it);
    return value;
  }

  const std::vector<std::string>& read() const { return read_; }
  std::size_t left() const { return values_.size(); }

private:
  std::map<std::string, Value> values_;
  std::vector<std::string> read_;
};

// The expected read order. worker_id and attempt may be absent; the other ids are required.
const std::vector<std::string> kOrder = {"run_id", "worker_id", "follow", "attempt", "json", "plain"};

TEST(RunLogsArgsTest, ReadsEveryFieldInOrder) {
  FakeMatches matches({{"run_id", std::string("r-1")},
                       {"worker_id", std::string("w-1")},
                       {"follow", true},
                       {"attempt", std::string("a-1")},
                       {"json", false},
                       {"plain", true}});
  const auto args = read_run_logs_args(matches);
  ASSERT_TRUE(args.ok());
  // Expected fields in struct order: run id, worker id, follow, attempt, json, plain.
  EXPECT_EQ(*args, (RunLogsArgs{"r-1", "w-1", true, "a-1", false, true}));
  EXPECT_EQ(matches.read(), kOrder);
  EXPECT_EQ(matches.left(), 0u);
}

TEST(RunLogsArgsTest, OptionalTextsMayBeAbsent) {
  FakeMatches matches({{"run_id", std::string("r-1")}, {"follow", false}, {"json", true}, {"plain", false}});
  const auto args = read_run_logs_args(matches);
  ASSERT_TRUE(args.ok());
  EXPECT_EQ(*args, (RunLogsArgs{"r-1", std::nullopt, false, std::nullopt, true, false}));
}

TEST(RunLogsArgsTest, MissingValueStopsReadingWithUsageError) {
  const std::map<std::string, FakeMatches::Value> full = {
      {"run_id", std::string("r")}, {"follow", false}, {"json", false}, {"plain", false}};
  struct Case {
    std::string missing;
    std::size_t reads;  // ids read up to and including the missing one
  };
  // A missing required id stops reading right after it is asked for. follow is the third id read
  // and plain the sixth, so reads counts kOrder up to and including it, optional ids in between
  // included.
  const Case cases[] = {{"run_id", 1}, {"follow", 3}, {"json", 5}, {"plain", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    auto values = full;
    values.erase(c.missing);
    FakeMatches matches(values);
    const auto args = read_run_logs_args(matches);
    ASSERT_FALSE(args.ok());
    EXPECT_TRUE(args.error().is(CliError::Kind::Usage));
    // The usage message names the missing id as it was asked for.
    EXPECT_EQ(args.error().message(), "the following required argument was not provided: " + c.missing);
    EXPECT_EQ(matches.read(), std::vector<std::string>(kOrder.begin(), kOrder.begin() + c.reads));
  }
}

}  // namespace
}  // namespace brv::output
