#include "commands/experiments/experiments.h"

#include <algorithm>
#include <string>

#include "config/experiments.h"
#include "config/global_config.h"
#include "output/status.h"

namespace brv::commands::experiments {

namespace {

void print_outcome(std::string_view name, std::string_view outcome) {
  output::print_success("Experiment \"" + std::string(name) + "\" " + std::string(outcome));
}

}  // namespace

Status enable(const config::Env& env, std::string_view name) {
  BRV_TRY_STATUS(config::check_experiment_name(name));
  BRV_TRY(config::GlobalConfig file, config::read_config_json(env));
  std::vector<std::string>& list = file.experiments;
  if (std::find(list.begin(), list.end(), name) == list.end()) {
    list.emplace_back(name);
    BRV_TRY_STATUS(config::write_config_json(env, file));
  }
  print_outcome(name, "enabled");
  return {};
}

Status disable(const config::Env& env, std::string_view name) {
  BRV_TRY_STATUS(config::check_experiment_name(name));
  BRV_TRY(config::GlobalConfig file, config::read_config_json(env));
  std::vector<std::string>& list = file.experiments;
  list.erase(std::remove(list.begin(), list.end(), name), list.end());
  BRV_TRY_STATUS(config::write_config_json(env, file));
  print_outcome(name, "disabled");
  return {};
}

}  // namespace brv::commands::experiments
