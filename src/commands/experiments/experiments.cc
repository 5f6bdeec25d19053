/*
 * Enables or disables an experiment by name in the global config's experiments list. run
 * dispatches on the parsed variant. enable and disable each check the name before rewriting
 * config.json through update_config_json.
 */
#include "commands/experiments/experiments.h"

#include <algorithm>
#include <string>

#include "config/experiments.h"
#include "config/global_config.h"

namespace brv::commands::experiments {

Status run(Context& ctx, const Args& args) {
  if (const auto* on = std::get_if<Enable>(&args.command)) {
    BRV_TRY_STATUS(enable(ctx.env(), on->name));
    ctx.success("Experiment \"" + on->name + "\" enabled");
    return {};
  }
  // Any command that is not Enable is Disable, the variant's only other alternative, so std::get
  // cannot throw here.
  const std::string& name = std::get<Disable>(args.command).name;
  BRV_TRY_STATUS(disable(ctx.env(), name));
  ctx.success("Experiment \"" + name + "\" disabled");
  return {};
}

Status enable(const config::Env& env, std::string_view name) {
  BRV_TRY_STATUS(config::check_experiment_name(name));
  return config::update_config_json(env, [&](config::GlobalConfig& file) {
    std::vector<std::string>& list = file.experiments;
    // Returning false tells update_config_json the list is unchanged, so a name already present is
    // never appended twice.
    if (std::find(list.begin(), list.end(), name) != list.end()) return false;
    list.emplace_back(name);
    return true;
  });
}

Status disable(const config::Env& env, std::string_view name) {
  BRV_TRY_STATUS(config::check_experiment_name(name));
  return config::update_config_json(env, [&](config::GlobalConfig& file) {
    std::vector<std::string>& list = file.experiments;
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    return true;
  });
}

}  // namespace brv::commands::experiments
