/*
 * Declares the flags and positionals of files create, get and list. All three share the
 * output-mode flags and the API version option from the shared helpers.
 */
#include "commands/files/files_args.h"

#include "commands/shared/brivel_version_arg.h"
#include "commands/shared/output_mode_args.h"

namespace brv::commands::files {

cli::Bindings<CreateArgs> CreateArgs::command_line() {
  // All three create options are optional and independent at parse time; the choice between stdin
  // and external_url is made when the command runs.
  return {
      cli::bind(&CreateArgs::filename,
                cli::Arg::option("filename")
                    .value_name("NAME")
                    .help("Override the uploaded filename when reading file bytes from stdin")),
      cli::bind(&CreateArgs::content_type,
                cli::Arg::option("content_type").value_name("MIME").help("Override the uploaded MIME type")),
      cli::bind(&CreateArgs::external_url,
                cli::Arg::option("external_url")
                    .value_name("URL")
                    .help("Import a publicly accessible HTTPS file instead of reading bytes from stdin")),
      cli::bind(&CreateArgs::output, shared::output_flags()),
      cli::bind(&CreateArgs::brivel_version, shared::brivel_version_arg()),
  };
}

cli::Bindings<GetArgs> GetArgs::command_line() {
  return {
      cli::bind(&GetArgs::upload_id, cli::Arg::positional("upload_id")
                                         .value_name("UPLOAD_ID")
                                         .required()
                                         .non_empty()  // "" would name the list itself
                                         .help("The file upload id to retrieve")),
      cli::bind(&GetArgs::output, shared::output_flags()),
      cli::bind(&GetArgs::brivel_version, shared::brivel_version_arg()),
  };
}

cli::Bindings<ListArgs> ListArgs::command_line() {
  // list takes no positional, only the output and version flags.
  return {
      cli::bind(&ListArgs::output, shared::output_flags()),
      cli::bind(&ListArgs::brivel_version, shared::brivel_version_arg()),
  };
}

}  // namespace brv::commands::files
