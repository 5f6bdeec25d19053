/*
 * Moves the arguments of the run-logs command out of a MatchedValues into a RunLogsArgs, in a
 * fixed order. run_id and the three flags must be present; worker_id and attempt stay empty when
 * absent.
 */
#include "output/run_logs_args.h"

namespace brv::output {
namespace {

CliError missing(std::string_view id) {
  return error::usage_error("the following required argument was not provided: " + std::string(id));
}

}  // namespace

Result<RunLogsArgs> read_run_logs_args(MatchedValues& matches) {
  RunLogsArgs args;
  std::optional<std::string> run_id = matches.take_text("run_id");
  // Returns at the first missing value, so the ids after it are never taken from matches.
  if (!run_id) return missing("run_id");
  args.run_id = std::move(*run_id);
  args.worker_id = matches.take_text("worker_id");
  std::optional<bool> follow = matches.take_flag("follow");
  if (!follow) return missing("follow");
  args.follow = *follow;
  args.attempt = matches.take_text("attempt");
  std::optional<bool> json = matches.take_flag("json");
  if (!json) return missing("json");
  args.json = *json;
  std::optional<bool> plain = matches.take_flag("plain");
  if (!plain) return missing("plain");
  args.plain = *plain;
  return args;
}

}  // namespace brv::output
