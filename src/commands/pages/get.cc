// `brv pages get`: a page as Markdown with its properties as a frontmatter
// block in front, or the two responses as JSON.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "commands/pages/pages_args.h"
#include "commands/pages/page_paths.h"
#include "commands/public_api_session.h"
#include "commands/pages/property_frontmatter.h"
#include "error/cli_error.h"
#include "output/json_print.h"

namespace brv::commands::pages {

Status run(Context& ctx, const GetArgs& args) {
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  // Both answers arrive before anything is printed.
  BRV_TRY(nlohmann::json markdown, api.send_json("GET", page_markdown_path(args.page_id), std::nullopt,
                                                     "Failed to parse the page markdown response"));
  BRV_TRY(nlohmann::json page,
          api.send_json("GET", page_path(args.page_id), std::nullopt, "Failed to parse the page response"));

  if (args.json) {
    const nlohmann::json both = {{"markdown", std::move(markdown)}, {"page", std::move(page)}};
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_pretty(out, both, "Failed to serialize the page get response");
  }

  const auto text = markdown.is_object() ? markdown.find("markdown") : markdown.end();
  if (text == markdown.end() || !text->is_string()) {
    return error::api_error("Page markdown response did not include `markdown`.");
  }
  BRV_TRY(std::string document, page_properties_frontmatter(page));
  document += text->get_ref<const std::string&>();
  // Piped, the page goes out exactly as received (`get` feeds `edit`).
  BRV_TRY_STATUS(ctx.write_stdout_text(document));

  const auto truncated = markdown.find("truncated");
  if (truncated != markdown.end() && truncated->is_boolean() && truncated->get<bool>()) {
    ctx.warning(fmt::format("Page content was truncated. Re-run `brv pages get {} --json` to inspect "
                            "`unknown_block_ids` for follow-up fetches.",
                            args.page_id));
  }
  return {};
}

}  // namespace brv::commands::pages
