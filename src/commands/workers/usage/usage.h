#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/context.h"
#include "commands/workers/usage_args.h"
#include "error/result.h"
#include "records/workers/usage.h"

// `brv workers usage`: the current-period usage of one worker, or of the
// first workers of the workspace with `--all`.
namespace brv::commands::workers::usage {

// The most workers `--all` asks usage for.
inline constexpr std::size_t kMaxUsageWorkers = 10;

// A whole number without decimals ("12"), anything else with two ("12.50").
std::string format_credits(double credits);

// Bytes as megabytes with two decimals: "1.50 MB".
std::string format_megabytes(std::uint64_t bytes);

// The `--all` table: ID and NAME padded by characters, EST. CREDITS right in
// 12, EXECUTIONS right in 10, WINDOW as "<days>d". Not for an empty list.
std::string usage_table(const std::vector<records::GetWorkerUsageResponse>& usages);

// Nine label rows of one worker, values from column 30.
std::string usage_details(const records::GetWorkerUsageResponse& usage);

// ID, name, space, credits, executions, days, tab-separated.
std::string usage_line(const records::GetWorkerUsageResponse& usage);

}  // namespace brv::commands::workers::usage
