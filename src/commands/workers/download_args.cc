#include "commands/workers/download_args.h"

#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers::download {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(worker_id_positional(kWorkerIdTerseHelp))
      .arg(shared::path_arg(
          cli::Arg::option("dir").required().help("Empty or new directory for the downloaded project")))
      .arg(json_arg(kJsonLocalPathHelp))
      .arg(plain_arg(kPlainWithoutHeadersHelp))
      .after_long_help(standard_env_section());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  args.worker_id = matches.get_string("worker_id");
  std::optional<std::filesystem::path> dir = shared::get_path(matches, "dir");
  if (!dir) return cli::missing_argument_error("dir");
  args.dir = std::move(*dir);
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

}  // namespace brv::commands::workers::download
