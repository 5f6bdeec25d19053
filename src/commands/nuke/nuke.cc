#include "commands/nuke/nuke.h"

#include <unistd.h>

#include <cerrno>

#include "config/dirs.h"
#include "config/workspaces_cache.h"
#include "output/prompt.h"

namespace brv::commands::nuke {
namespace {

// The answer to the confirmation; false when the user said no.
Result<bool> confirmed(const Context& ctx) {
  const output::PromptTerminal terminal = ctx.prompt_terminal();
  if (!output::prompt_is_interactive(terminal)) return output::cannot_confirm_error();
  auto answer = output::confirm(kNukeQuestion, false, terminal);
  if (!answer) return CliError::io("Failed to read confirmation", answer.error().source_ptr());
  return *answer;
}

}  // namespace

Status remove_file_if_exists(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return CliError::io("Failed to remove " + path.string(), error::ErrorSource::from_errno(errno));
  }
  return {};
}

Status run(Context& ctx, const Args& args) {
  const config::Env& env = ctx.env();
  if (!args.yes) {
    BRV_TRY(bool yes, confirmed(ctx));
    if (!yes) return {};
  }

  BRV_TRY(config::WorkspacesCache cache, config::read_workspaces_json(env));
  for (const auto& [environment, workspaces] : cache.environments) {
    for (const auto& [id, entry] : workspaces) BRV_TRY_STATUS(ctx.credentials().delete_token(id));
  }

  BRV_TRY(auto dir, config::config_dir(env));
  for (const char* name : {"config.json", "workspaces.json", "auth.json"}) {
    BRV_TRY_STATUS(remove_file_if_exists(dir / name));
  }
  // A pending two-step login could still be redeemed by `brv login poll`
  // and sign the machine in again, so it goes too. Without a cache
  // directory there is none to remove.
  if (auto cache_dir = config::cache_dir(env)) {
    BRV_TRY_STATUS(remove_file_if_exists(*cache_dir / "pending-login.json"));
  }

  ctx.success("All Brivel CLI data removed");
  return {};
}

}  // namespace brv::commands::nuke
