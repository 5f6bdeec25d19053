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
  const std::string& name = std::get<Disable>(args.command).name;
  BRV_TRY_STATUS(disable(ctx.env(), name));
  ctx.success("Experiment \"" + name + "\" disabled");
  return {};
}

Status enable(const config::Env& env, std::string_view name) {
  BRV_TRY_STATUS(config::check_experiment_name(name));
  BRV_TRY(config::GlobalConfig file, config::read_config_json(env));
  std::vector<std::string>& list = file.experiments;
  if (std::find(list.begin(), list.end(), name) == list.end()) {
    list.emplace_back(name);
    BRV_TRY_STATUS(config::write_config_json(env, file));
  }
  return {};
}

Status disable(const config::Env& env, std::string_view name) {
  BRV_TRY_STATUS(config::check_experiment_name(name));
  BRV_TRY(config::GlobalConfig file, config::read_config_json(env));
  std::vector<std::string>& list = file.experiments;
  list.erase(std::remove(list.begin(), list.end(), name), list.end());
  return config::write_config_json(env, file);
}

}  // namespace brv::commands::experiments
