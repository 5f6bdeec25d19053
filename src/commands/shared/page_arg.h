#pragma once

#include <string>
#include <string_view>

#include "cli/value.h"
#include "ids/parsed_arg.h"

namespace brv::commands::shared {

// The page of `--parent <PAGE>`: a page ID or a Brivel link. A link that opens
// a page over a database view (a valid `p` query parameter) names that page;
// otherwise the link's own ID. Returned in lower-case dashed form. Refused
// with "Invalid page `<value>`. Expected a Brivel page ID or a link to a
// Brivel page.".
ids::ParsedArg<std::string> parse_page_arg(std::string_view value);

// parse_page_arg as the engine's value parser; stateless, freely copied.
cli::ValueParser page_value_parser();

}  // namespace brv::commands::shared
