#include "commands/ravo/status_args.h"

#include "cli/epilogue.h"

namespace brv::commands::ravo {

namespace {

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

}  // namespace

cli::Command status_args_augment(cli::Command command) {
  return output_args_augment(
             std::move(command).arg(cli::Arg::flag("check").help("Exit non-zero unless the Ravo status is ready")))
      .after_long_help(status_after_help());
}

cli::ParseResult<StatusArgs> status_args_from_matches(const cli::Matches& matches) {
  StatusArgs args;
  args.check = matches.flag("check");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

}  // namespace brv::commands::ravo
