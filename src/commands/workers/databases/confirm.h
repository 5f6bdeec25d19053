#pragma once

#include <string_view>

#include "commands/context.h"
#include "error/result.h"

namespace brv::commands::workers::databases {

// The yes/no prompt (default no) of attach and detach, on an interactive
// terminal; a prompt that fails is "Failed to read confirmation". Without a
// terminal: the user error `refusal` with `hint`.
Result<bool> ask_or_refuse(Context& ctx, std::string_view question, std::string refusal, std::string hint);

}  // namespace brv::commands::workers::databases
