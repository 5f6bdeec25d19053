/*
 * Binds the `yes` flag to Args::yes for the nuke command's parser.
 */
#include "commands/nuke/nuke_args.h"

namespace brv::commands::nuke {

cli::Bindings<Args> Args::command_line() {
  return {cli::bind(&Args::yes, cli::Arg::flag("yes").help("Skip confirmation prompt"))};
}

}  // namespace brv::commands::nuke
