/*
 * Prints the reply to create and edit: the page `id` alone in plain mode, or the whole response as
 * pretty JSON in every other mode.
 */
#include "commands/pages/page_output.h"

#include <nlohmann/json.hpp>

#include "output/json_print.h"

namespace brv::commands::pages {

Status print_page_response(const Context& ctx, const output::OutputFlags& flags, const nlohmann::json& response,
                           std::string_view serialize_context) {
  if (ctx.output_mode(flags) == output::OutputMode::Plain) {
    std::string line;
    if (response.is_object()) {
      const auto id = response.find("id");
      if (id != response.end() && id->is_string()) line = id->get<std::string>();
    }
    // The line feed is added even when no `id` was found, so plain mode always writes exactly one
    // line.
    line.push_back('\n');
    return ctx.write_stdout(line);
  }
  output::StdoutLock out = ctx.lock_stdout();
  return output::write_json_pretty(out, response, serialize_context);
}

}  // namespace brv::commands::pages
