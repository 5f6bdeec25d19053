#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "commands/context.h"
#include "commands/datasources/datasources_args.h"
#include "error/result.h"

// `brv datasources query <ID_OR_URL>`: the pages of one data source, read
// page after page through the public REST API up to `--limit`.
namespace brv::commands::datasources {

// The most pages one request asks for.
inline constexpr std::uint64_t kMaxPageSize = 100;

Status run(Context& ctx, const QueryArgs& args);

}  // namespace brv::commands::datasources
