/*
 * Decides which experiments are enabled. names_of_variable splits BRIVEL_CLI_EXPERIMENTS, and
 * every name it yields is checked against the known list. config.json is read only when the
 * variable yields no names.
 */
#include "config/experiments.h"

#include <algorithm>

#include "config/global_config.h"
#include "ids/id_text.h"

namespace brv::config {

namespace {

constexpr std::string_view kVariable = "BRIVEL_CLI_EXPERIMENTS";

// Joins the names in kAllExperiments order, giving "apps, skills, agent-tools, ravo".
std::string known_names() {
  std::string out;
  for (ExperimentId id : kAllExperiments) {
    if (!out.empty()) out += ", ";
    out += experiment_name(id);
  }
  return out;
}

// The names of the variable's value; empty when it holds none.
EnabledExperiments names_of_variable(std::string_view value) {
  EnabledExperiments names;
  std::size_t start = 0;
  // The `<=` lets the loop run once more for the piece after the last comma. For example,
  // "apps,,skills " gives "apps", an empty piece (dropped) and "skills" after trimming; an empty
  // value makes a single pass.
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) comma = value.size();
    std::string_view piece = ids::trim_white_space(value.substr(start, comma - start));
    if (!piece.empty()) names.emplace(piece);
    start = comma + 1;
  }
  return names;
}

}  // namespace

Status check_experiment_name(std::string_view name) {
  const bool known = std::any_of(kAllExperiments.begin(), kAllExperiments.end(),
                                 [&](ExperimentId id) { return experiment_name(id) == name; });
  if (known) return {};
  return error::user_error_with_hint("Unknown experiment: " + std::string(name), "Known experiments: " + known_names());
}

Result<EnabledExperiments> load_enabled_experiments(const Env& env) {
  if (auto value = env_var_unicode(env, kVariable)) {
    EnabledExperiments names = names_of_variable(*value);
    // A value of only commas or white space yields no names and falls through to config.json.
    if (!names.empty()) {
      // The set iterates in sorted order, so the first unknown name reported is the smallest one.
      for (const std::string& name : names) BRV_TRY_STATUS(check_experiment_name(name));
      return names;
    }
  }
  BRV_TRY(GlobalConfig config, read_config_json(env));
  // Entries from config.json are not checked against the known names.
  return EnabledExperiments(config.experiments.begin(), config.experiments.end());
}

}  // namespace brv::config
