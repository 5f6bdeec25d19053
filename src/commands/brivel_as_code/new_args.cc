/*
 * Binds `new`'s command line: an optional positional directory, typed as a directory value, and
 * the shared new-project flag group stored in Args::project.
 */
#include "commands/brivel_as_code/new_args.h"

namespace brv::commands::brivel_as_code::new_ {

cli::Bindings<Args> Args::command_line() {
  return {
      cli::bind(&Args::directory, cli::Arg::positional("directory").value_kind(cli::ValueKind::Directory).help("Directory to create the project in")),
      cli::bind(&Args::project, shared::new_project::new_project_flags()),
  };
}

}  // namespace brv::commands::brivel_as_code::new_
