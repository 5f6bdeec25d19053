#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "error/result.h"

// The KEY=VALUE arguments of `env set`.
namespace brv::commands::shared::env {

// Splits `argument` at its first "=": the key is the text before it, the
// value everything after it (possibly empty, possibly holding more "=").
// Nothing is trimmed or checked beyond that. No "=" at all, or "=" as the
// first character, is an API error naming the whole argument.
Result<std::pair<std::string, std::string>> parse_env_assignment(std::string_view argument);

}  // namespace brv::commands::shared::env
