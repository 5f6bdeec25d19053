#pragma once

#include <string>
#include <string_view>

#include "commands/context_fwd.h"
#include "records/apps/tool.h"

// `brv tools call <NAME> --help`: one agent tool described.
namespace brv::commands::tools {

// The details as text: the FUNCTION and ACCESS rows (labels padded to 11),
// then the DESCRIPTION section always, SIGNATURE when the signature is not
// empty (its documentation after an empty line) and DOCUMENTATION when the
// documentation is not empty; a section is an empty line, its label, its
// text and a line break.
std::string format_tool_details(const records::DescribedFunction& tool);

// Fetches the tool's details and prints them on standard output (as JSON
// with `json`).
Status describe_tool(Context& ctx, std::string_view name, bool json);

}  // namespace brv::commands::tools
