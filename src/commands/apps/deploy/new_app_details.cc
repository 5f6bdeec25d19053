/*
 * Fills in the name and description for a new app, name first, so the name prompt comes before any
 * description prompt. Both can draw on the "brivel" object of package.json in the current working
 * directory. The name uses that value only as the prompt's default, while the description takes it
 * directly when there is no terminal. Any prompt error stops resolution and is returned to the
 * caller.
 */
#include "commands/apps/deploy/new_app_details.h"

#include <filesystem>
#include <system_error>

#include "commands/context.h"
#include "ids/id_text.h"
#include "output/prompt.h"
#include "output/server_text.h"
#include "output/style.h"
#include "package_manager/package_json.h"

namespace brv::commands::apps::deploy {

namespace {

// The "brivel" member `key` of package.json in the current directory; none
// when the directory cannot be determined.
std::optional<std::string> package_brivel_field(std::string_view key) {
  std::error_code failure;
  const std::filesystem::path current = std::filesystem::current_path(failure);
  if (failure) return std::nullopt;
  return package_manager::read_package_json_brivel_field(current, key);
}

Result<std::string> resolve_app_name(Context& ctx, const std::optional<std::string>& name) {
  // A given --name is used as is, with no trimming or blank check; only the description is
  // trimmed.
  if (name) return *name;
  if (!ctx.interactive()) {
    return error::user_error_with_hint("An app name is required to create a new app.",
                                       "Pass `--name <name>` for non-interactive use.");
  }
  output::TextInput input;
  input.prompt = "App name";
  input.default_value = package_brivel_field("name");
  input.allow_empty = false;
  return output::input_text(input, ctx.prompt_terminal());
}

std::optional<std::string> non_blank_trimmed(std::string_view text) {
  const std::string_view trimmed = ids::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

Result<std::optional<std::string>> resolve_app_description(Context& ctx,
                                                           const std::optional<std::string>& description) {
  if (description) {
    // A --description that is blank falls through to package.json, just as if it had not been
    // given.
    if (auto given = non_blank_trimmed(*description)) return given;
  }
  std::optional<std::string> from_package = package_brivel_field("description");
  // With no package.json value, or with no terminal, that value (possibly none) is returned as
  // read, with no prompt.
  if (!from_package || !ctx.interactive()) return from_package;

  output::StyledStream err = ctx.stderr_stream();
  (void)err.write_pieces({"\n", output::style::kBold, "Description", output::style::kReset, "\n",
                          output::sanitize_server_text_multiline(*from_package), "\n\n"});
  BRV_TRY(const bool keep, output::confirm("Keep this description?", true, ctx.prompt_terminal()));
  if (keep) return from_package;
  output::TextInput input;
  input.prompt = "App description";
  BRV_TRY(const std::string answer, output::input_text(input, ctx.prompt_terminal()));
  // A replacement answer left blank yields no description, so the app is created without one.
  return non_blank_trimmed(answer);
}

}  // namespace

Result<NewAppDetails> resolve_new_app_details(Context& ctx, const std::optional<std::string>& name,
                                              const std::optional<std::string>& description) {
  NewAppDetails details;
  BRV_TRY(details.name, resolve_app_name(ctx, name));
  BRV_TRY(details.description, resolve_app_description(ctx, description));
  return details;
}

}  // namespace brv::commands::apps::deploy
