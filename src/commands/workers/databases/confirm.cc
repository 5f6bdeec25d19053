/*
 * Shared confirmation step for attach and detach. Without an interactive terminal it returns the
 * refusal as a user error with its hint. Otherwise it asks a default-no question, and a read
 * failure becomes an I/O error that keeps the original error as its source.
 */
#include "commands/workers/databases/confirm.h"

#include "commands/shared/workers_prologue.h"
#include "output/prompt.h"

namespace brv::commands::workers::databases {

Result<bool> ask_or_refuse(Context& ctx, std::string_view question, std::string refusal, std::string hint) {
  if (!shared::is_interactive(ctx)) return error::user_error_with_hint(std::move(refusal), std::move(hint));
  Result<bool> answer = output::confirm(question, false, ctx.prompt_terminal());
  if (!answer) return CliError::io("Failed to read confirmation", answer.error().source_ptr());
  return answer;
}

}  // namespace brv::commands::workers::databases
