/*
 * Asks before a destructive Ravo change. --yes skips the prompt, and a non-interactive run fails
 * with the caller's hint. Otherwise the terminal prompt defaults to no.
 */
#include "commands/ravo/ravo_confirm.h"

#include <string>

#include "output/prompt.h"

namespace brv::commands::ravo {

Result<bool> confirm_destructive(const Context& ctx, bool yes, const Confirmation& confirmation) {
  if (yes) return true;
  if (!ctx.interactive()) {
    return error::user_error_with_hint("Cannot confirm " + std::string(confirmation.what) +
                                    " in a non-interactive environment.",
                                std::string(confirmation.hint));
  }
  Result<bool> answer =
      output::confirm(confirmation.question, false, ctx.prompt_terminal(), !confirmation.escape_dismisses);
  // A failed read becomes an I/O error that keeps its cause.
  if (!answer) return CliError::io("Failed to read confirmation", std::move(answer).error().source_ptr());
  return answer;
}

}  // namespace brv::commands::ravo
