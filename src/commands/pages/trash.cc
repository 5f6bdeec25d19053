// `brv pages trash`: a page moved to the trash, after a yes/no question.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "commands/pages/pages_args.h"
#include "commands/pages/page_paths.h"
#include "commands/public_api_session.h"
#include "error/cli_error.h"
#include "output/prompt.h"
#include "public_api/api_version.h"

namespace brv::commands::pages {

namespace {

// Asked on standard error when standard input and error are terminals,
// default no; without them, the refusal that names --yes.
Result<bool> trash_confirmed(const Context& ctx, std::string_view page_id) {
  const output::PromptTerminal terminal = ctx.prompt_terminal();
  if (!output::prompt_is_interactive(terminal)) return output::cannot_confirm_error();
  Result<bool> answer = output::confirm(fmt::format("Trash page {}?", page_id), false, terminal);
  if (!answer) return CliError::io("Failed to read confirmation", answer.error().source_ptr());
  return *answer;
}

}  // namespace

Status run(Context& ctx, const TrashArgs& args) {
  if (!args.yes) {
    BRV_TRY(bool confirmed, trash_confirmed(ctx, args.page_id));
    if (!confirmed) return {};
  }
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  // Only the status matters; the answer's body is left unread.
  BRV_TRY(brv::api::OpenResponse response,
          api.send("PATCH", page_path(args.page_id), public_api::trash_flag_for_version(api.version)));
  (void)response;
  ctx.success("Page trashed");
  return {};
}

}  // namespace brv::commands::pages
