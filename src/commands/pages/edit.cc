// `brv pages edit` (and its hidden alias `update`): the whole content of a
// page replaced by new Markdown.
#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "commands/pages/markdown_input.h"
#include "commands/pages/page_output.h"
#include "commands/pages/pages_args.h"
#include "commands/pages/page_paths.h"
#include "commands/public_api_session.h"
#include "error/cli_error.h"
#include "ids/id_text.h"

namespace brv::commands::pages {

namespace {

// What the editor starts from: the page's Markdown, fetched only when the
// editor may open (no --content, standard input a terminal); else nothing.
Result<std::string> initial_markdown(Context& ctx, const PublicApiClient& api, const UpdateArgs& args) {
  if (args.content || !ctx.stdin_is_terminal()) return std::string();
  BRV_TRY(nlohmann::json current, api.send_json("GET", page_markdown_path(args.page_id), std::nullopt,
                                                    "Failed to fetch the current page Markdown"));
  const auto text = current.is_object() ? current.find("markdown") : current.end();
  if (text == current.end() || !text->is_string()) return std::string();
  return text->get<std::string>();
}

}  // namespace

Status run(Context& ctx, const UpdateArgs& args) {
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  BRV_TRY(std::string initial, initial_markdown(ctx, api, args));
  // A frontmatter title is dropped: editing never changes properties.
  BRV_TRY(MarkdownInput input, resolve_markdown_input(ctx, args.content, initial));
  if (ids::trim_white_space(input.markdown).empty()) {
    return error::api_error_with_hint("Markdown content is empty after removing the frontmatter block.",
                                      "Add page content below the closing `---` line.");
  }
  nlohmann::json replace = {{"new_str", std::move(input.markdown)}};
  if (args.allow_deleting_content) replace["allow_deleting_content"] = true;
  nlohmann::json body = {{"type", "replace_content"}, {"replace_content", std::move(replace)}};

  BRV_TRY(nlohmann::json updated, api.send_json("PATCH", page_markdown_path(args.page_id), std::move(body),
                                                    "Failed to parse the update page response"));
  return print_page_response(ctx, args.output, updated, "Failed to serialize the update page response");
}

}  // namespace brv::commands::pages
