// `brv tools call`: calls one agent tool with a JSON object, describes it
// (`--help` with a name), or shows the command's own help (no name).

#include "commands/tools/tools_args.h"

#include <map>

#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/api_session.h"
#include "commands/context.h"
#include "commands/shared/command_help.h"
#include "commands/tools/tools_describe.h"
#include "commands/shared/json_input.h"
#include "error/cli_error.h"
#include "output/json_print.h"

namespace brv::commands::tools {

namespace {

constexpr std::string_view kToolInputHint =
    "Pass `{}` for no args, or an object like `--data '{\"url\":\"https://app.brivel.com/page\"}'`.";

// The tool input as the `functionArgs` object (its members in key order).
Result<std::map<std::string, nlohmann::json>> tool_input_object(nlohmann::json input) {
  if (!input.is_object()) return error::api_error_with_hint("Tool input must be a JSON object.", std::string(kToolInputHint));
  std::map<std::string, nlohmann::json> args;
  for (auto& [key, value] : input.items()) args.emplace(key, std::move(value));
  return args;
}

}  // namespace

Status run(Context& ctx, const CallArgs& args) {
  if (!args.name) return shared::print_long_help(ctx, {"tools", "call"}, "Failed to print `brv tools call` help");
  if (args.help) return describe_tool(ctx, *args.name, args.json);

  // The token comes first: without one, a bad input is not looked at.
  BRV_TRY(brv::api::ApiClient client, token_client_for(ctx));
  BRV_TRY(nlohmann::json input, shared::read_json_input(ctx, args.data));
  BRV_TRY(auto function_args, tool_input_object(std::move(input)));
  BRV_TRY(records::CallFunctionResponse response, brv::api::call_function(client, *args.name, function_args));
  output::StdoutLock out = ctx.lock_stdout();
  return output::write_json_pretty(out, response.result, "Failed to format tool result");
}

}  // namespace brv::commands::tools
