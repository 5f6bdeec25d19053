/*
 * Binds the download command's arguments: the positional worker ID, a required --dir option taken
 * as a directory path through path_arg, and the output flags with their help texts for JSON paths
 * and plain output without headers.
 */
#include "commands/workers/download_args.h"

#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers::download {

cli::Bindings<Args> Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_positional(kWorkerIdTerseHelp)),
      cli::bind(&Args::dir, shared::path_arg(cli::Arg::option("dir").required().value_kind(cli::ValueKind::Directory).help(
                                "Empty or new directory for the downloaded project"))),
      cli::bind(&Args::output, output_flags(kJsonLocalPathHelp, kPlainWithoutHeadersHelp)),
  };
}

}  // namespace brv::commands::workers::download
