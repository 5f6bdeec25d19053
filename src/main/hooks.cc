#include "main/hooks.h"

namespace brv::main {

// Shell completion is not built yet: no request is ever recognised, so the
// command line is parsed as usual.
bool complete_from_payload(const config::EnabledExperiments&, const config::Env&) { return false; }

bool serve_completion_registration(const config::Env&, const CommandFactory&) { return false; }

// The update check is not built yet.
void notify_if_update_available(commands::Context&) {}

}  // namespace brv::main
