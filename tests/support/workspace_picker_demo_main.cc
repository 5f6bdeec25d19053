// Runs select_workspace_id for the prod environment with the process's own
// environment and terminal, for tests under a pseudo-terminal. Prints
// "id=<workspace ID>", or "error=<message>|cause=<cause>|exit=<code>" and
// exits with 1.
#include <cstdio>

#include "commands/shared/workspace_picker.h"

int main() {
  brv::config::ProcessEnv env;
  auto id = brv::commands::shared::select_workspace_id(env, brv::config::Environment::Prod, std::nullopt);
  if (!id) {
    const auto& e = id.error();
    std::printf("error=%s|cause=%s|exit=%d\n", e.message().c_str(),
                e.source() != nullptr ? e.source()->text().c_str() : "", brv::error::exit_code(e));
    return 1;
  }
  std::printf("id=%s\n", id->c_str());
  return 0;
}
