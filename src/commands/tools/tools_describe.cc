/*
 * Fetches one agent tool's description and prints it as JSON or as labelled text. All text from
 * the server passes through sanitizing: the function name as a single line, and each section body
 * as multiline text.
 */
#include "commands/tools/tools_describe.h"

#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "commands/api_session.h"
#include "commands/context.h"
#include "commands/tools/tool_access.h"
#include "output/json_print.h"
#include "output/server_text.h"

namespace brv::commands::tools {

namespace {

void append_tool_section(std::string& text, std::string_view label, std::string_view body) {
  text += fmt::format("\n{}\n{}\n", label, output::sanitize_server_text_multiline(body));
}

}  // namespace

std::string format_tool_details(const records::DescribedFunction& tool) {
  // "{:<11}" pads each label to 11 characters, so "ACCESS" gets five spaces plus the separating
  // one, and both values start in column 13.
  std::string text = fmt::format("{:<11} {}\n{:<11} {}\n", "FUNCTION", output::sanitize_server_text(tool.function_name),
                                 "ACCESS", access_word(tool.mutating));
  append_tool_section(text, "DESCRIPTION", tool.description);
  if (!tool.signature.empty()) {
    std::string signature = tool.signature;
    // The signature's documentation is shown only inside the SIGNATURE section, so it is dropped
    // when the signature itself is empty.
    if (tool.signature_documentation) signature += "\n\n" + *tool.signature_documentation;
    append_tool_section(text, "SIGNATURE", signature);
  }
  if (!tool.documentation.empty()) append_tool_section(text, "DOCUMENTATION", tool.documentation);
  return text;
}

Status describe_tool(Context& ctx, std::string_view name, bool json) {
  BRV_TRY(brv::api::ApiClient client, token_client_for(ctx));
  BRV_TRY(records::DescribeFunctionResponse response, brv::api::describe_function(client, name));
  if (json) {
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response.function, "Failed to serialize tool details");
  }
  return ctx.write_stdout(format_tool_details(response.function));
}

}  // namespace brv::commands::tools
