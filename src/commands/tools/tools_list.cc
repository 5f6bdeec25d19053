// `brv tools list`: the workspace's agent tools with their access word.

#include "commands/tools/tools_args.h"

#include <algorithm>

#include "api/endpoint_calls.h"
#include "commands/api_session.h"
#include "commands/context.h"
#include "commands/tools/tool_access.h"
#include "output/json_print.h"
#include "output/table.h"

namespace brv::commands::tools {

Status run(Context& ctx, const ListArgs& args) {
  BRV_TRY(brv::api::ApiClient client, token_client_for(ctx));
  BRV_TRY(records::ListFunctionsResponse response, brv::api::list_functions(client));
  // The output mode combines the command's flags with the context's defaults.
  const output::OutputMode mode = ctx.output_mode(args.output);
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == output::OutputMode::Json) {
    // In JSON mode the functions go out as returned, with no table.
    return output::write_json_record(out, response.functions, "Failed to serialize tools");
  }
  // The access column is always six wide, whatever its words.
  output::Listing listing{{"FUNCTION", "ACCESS", "DESCRIPTION"}, {}};
  // CellPadding::Characters pads cells by character count.
  listing.padding = output::CellPadding::Characters;
  for (const records::ListFunction& tool : response.functions) {
    // The description is passed to the table as the server returned it.
    listing.rows.push_back({tool.function_name, std::string(access_word(tool.mutating)), tool.description});
  }
  output::ColorStream err = ctx.stderr_stream().stream();
  return output::print_listing(out, err, mode, listing, "No tools found in this workspace.");
}

}  // namespace brv::commands::tools
