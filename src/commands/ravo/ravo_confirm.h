#pragma once

#include <string_view>

#include "commands/context.h"
#include "error/result.h"

// The confirmation of a destructive Ravo step.
namespace brv::commands::ravo {

struct Confirmation {
  std::string_view question;  // asked on standard error, default no
  std::string_view what;      // "Cannot confirm <what> in a non-interactive environment."
  std::string_view hint;      // the refusal's hint
  // Whether Esc dismisses the question (a failed prompt) or is passed over.
  bool escape_dismisses = true;
};

// True at once with `yes`. Otherwise, when standard input and standard error
// are both terminals, asks the question (Enter and n/N answer no, y/Y yes;
// q does not end it, Esc as `escape_dismisses` says); a failed or dismissed
// prompt is the I/O error "Failed to read confirmation". Without those
// terminals: the user error of `confirmation`.
Result<bool> confirm_destructive(const Context& ctx, bool yes, const Confirmation& confirmation);

}  // namespace brv::commands::ravo
