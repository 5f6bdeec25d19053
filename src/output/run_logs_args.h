#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"

namespace brv::output {

// What the reader needs of the command-line parser's match result: removing
// the value of one argument id and handing it over. None when the id is
// unknown or holds no value.
class MatchedValues {
public:
  virtual ~MatchedValues() = default;
  virtual std::optional<std::string> take_text(std::string_view id) = 0;
  virtual std::optional<bool> take_flag(std::string_view id) = 0;
};

// The arguments of `apps workflows runs logs`.
struct RunLogsArgs {
  std::string run_id;
  std::optional<std::string> worker_id;
  bool follow = false;
  std::optional<std::string> attempt;
  bool json = false;
  bool plain = false;

  bool operator==(const RunLogsArgs&) const = default;
};

// Reads run_id, worker_id, follow, attempt, json and plain, in this order.
// A missing run ID or flag value is a usage error "the following required
// argument was not provided: <id>"; reading stops there.
Result<RunLogsArgs> read_run_logs_args(MatchedValues& matches);

}  // namespace brv::output
