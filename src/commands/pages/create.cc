// `brv pages create`: a new page from Markdown, with an optional parent and
// the frontmatter's title.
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

// {"title": {"title": [{"type": "text", "text": {"content": <title>}}]}}
nlohmann::json title_properties(const std::string& title) {
  nlohmann::json item = {{"type", "text"}, {"text", {{"content", title}}}};
  return {{"title", {{"title", nlohmann::json::array({std::move(item)})}}}};
}

}  // namespace

Status run(Context& ctx, const CreateArgs& args) {
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  // The third argument is the editor's starting text, which edit fills with the page's current
  // Markdown. A new page starts from an empty one.
  BRV_TRY(MarkdownInput input, resolve_markdown_input(ctx, args.content, ""));
  // Rejected only when the body is blank and no title was found, so a title-only input such as
  // "---\ntitle: Notes\n---\n" still creates a page.
  if (ids::trim_white_space(input.markdown).empty() && !input.title) {
    return error::api_error_with_hint(
        "Markdown content is empty after removing the frontmatter block.",
        "Add page content below the closing `---` line, or set a `title` in the frontmatter.");
  }
  nlohmann::json body = {{"markdown", std::move(input.markdown)}};
  // The frontmatter title becomes the page's title property, in the shape title_properties builds.
  if (input.title) body["properties"] = title_properties(*input.title);
  // Without --parent no parent is sent.
  if (args.parent) body["parent"] = page_parent_object(*args.parent);

  // The final string is the error message send_json uses when the response cannot be parsed.
  BRV_TRY(nlohmann::json created,
          api.send_json("POST", "/v1/pages", std::move(body), "Failed to parse the create page response"));
  return print_page_response(ctx, args.output, created, "Failed to serialize the create page response");
}

}  // namespace brv::commands::pages
