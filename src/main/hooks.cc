#include "main/hooks.h"

#include "commands/update/update_notice.h"

namespace brv::main {

// Shell completion is not built yet: no request is ever recognised, so the
// command line is parsed as usual.
bool complete_from_payload(const config::EnabledExperiments&, const config::Env&) { return false; }

bool serve_completion_registration(const config::Env&, const CommandFactory&) { return false; }

void notify_if_update_available(commands::Context& ctx) { commands::update::run_update_notice(ctx); }

}  // namespace brv::main
