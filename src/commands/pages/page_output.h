#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "commands/context.h"
#include "error/result.h"
#include "output/output_flags.h"

namespace brv::commands::pages {

// The answer of `create` and `edit`: in plain mode its `id` and a line feed
// (an empty line when there is no string `id`); in JSON and table mode alike
// the whole response as pretty JSON, `serialize_context` naming a failure.
Status print_page_response(const Context& ctx, const output::OutputFlags& flags, const nlohmann::json& response,
                           std::string_view serialize_context);

}  // namespace brv::commands::pages
