#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

#include "config/env.h"
#include "error/result.h"

// Experimental command groups stay hidden and refused until their experiment
// is enabled, by BRIVEL_CLI_EXPERIMENTS or by the `experiments` list of
// config.json.
namespace brv::config {

// The known experiments, in the order of the "Known experiments" hint.
enum class ExperimentId { Apps, Skills, AgentTools, Ravo };

inline constexpr std::array<ExperimentId, 4> kAllExperiments = {ExperimentId::Apps, ExperimentId::Skills,
                                                                ExperimentId::AgentTools, ExperimentId::Ravo};

// "apps", "skills", "agent-tools" or "ravo".
constexpr std::string_view experiment_name(ExperimentId id) {
  switch (id) {
    case ExperimentId::Apps: return "apps";
    case ExperimentId::Skills: return "skills";
    case ExperimentId::AgentTools: return "agent-tools";
    case ExperimentId::Ravo: return "ravo";
  }
  return "";
}

// The experiments enabled for one run: names compared byte for byte, sorted
// and without duplicates. Names read from config.json are kept as written,
// known or not; an unknown one simply never matches.
using EnabledExperiments = std::set<std::string, std::less<>>;

// Success when `name` is exactly one of the known names; otherwise the user
// error "Unknown experiment: <name>" with the hint
// "Known experiments: apps, skills, agent-tools, ravo".
Status check_experiment_name(std::string_view name);

// The enabled set. A non-empty BRIVEL_CLI_EXPERIMENTS (valid UTF-8, split at
// commas, pieces trimmed of Unicode white space, empty pieces dropped) wins
// and every name in it must be known: the first unknown one in sorted order
// is the error, and config.json is not read. Otherwise the `experiments`
// list of config.json, entries taken verbatim; its read and parse errors
// pass through. Creates no file.
Result<EnabledExperiments> load_enabled_experiments(const Env& env);

}  // namespace brv::config
