/*
 * Declares the long help and command-line bindings of the status command: a --check flag and the
 * shared output switches, bound into StatusArgs.
 */
#include "commands/ravo/status_args.h"

#include "cli/epilogue.h"
#include "commands/shared/output_mode_args.h"

namespace brv::commands::ravo {

// The Statuses section explains the exit code of --check; the environment section shared by the
// ravo commands follows it.
std::string status_after_help() {
  return cli::join_sections({
      cli::text_section("Statuses:",
                        {
                            "not_provisioned  Ravo storage has not been created for this workspace",
                            "provisioning     Storage is being created",
                            "ready            Storage is available",
                            "failed           Provisioning failed",
                            "",
                            "--check exits non-zero unless the status is ready. The status is still",
                            "written to stdout, so a script can read it and branch on the exit code.",
                        }),
      ravo_env_section(),
  });
}

// --check is a plain flag, false unless given.
cli::Bindings<StatusArgs> StatusArgs::command_line() {
  return {
      cli::bind(&StatusArgs::check, cli::Arg::flag("check").help("Exit non-zero unless the Ravo status is ready")),
      cli::bind(&StatusArgs::output, shared::output_flags()),
  };
}

}  // namespace brv::commands::ravo
