/*
 * Helpers that the skill create and upload commands share: the directory argument defaults to ".",
 * is checked to be a directory before use, and the page a command made or changed is printed in
 * the mode the output flags select (the JSON object, the page ID alone, or a success line).
 */
#include "commands/skills/skill_flow.h"

#include <fmt/format.h>

#include "commands/context.h"
#include "error/cli_error.h"
#include "output/json_print.h"

namespace brv::commands::skills {

std::filesystem::path skill_directory_or_current(const std::optional<std::filesystem::path>& directory) {
  return directory.value_or(std::filesystem::path("."));
}

Status check_skill_directory(const std::filesystem::path& directory) {
  std::error_code ec;
  // The error_code overload never throws: a missing path, a failed stat or a non-directory all
  // give false and become the same user error. is_directory follows links.
  if (!std::filesystem::is_directory(directory, ec)) {
    return error::user_error_with_hint(fmt::format("`{}` is not a directory.", directory.string()),
                                       "Pass a skill directory containing a SKILL.md file.");
  }
  return {};
}

Status print_page_result(Context& ctx, const output::OutputFlags& flags, const nlohmann::json& page,
                         std::string_view page_id, std::string_view success_line,
                         std::string_view serialize_context) {
  switch (ctx.output_mode(flags)) {
    case output::OutputMode::Json: {
      // The stdout lock is held for the whole pretty print, so the JSON goes out in one piece.
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_pretty(out, page, serialize_context);
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(fmt::format("{}\n", page_id));
    case output::OutputMode::Table:
      ctx.success(success_line);
      return {};
  }
  // Reached only for an output mode outside the three handled above.
  return {};
}

}  // namespace brv::commands::skills
