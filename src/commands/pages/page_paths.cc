/*
 * Builds the REST paths for a single page, percent-encoding the ID as one path segment.
 */
#include "commands/pages/page_paths.h"

#include "text/path_segment.h"

namespace brv::commands::pages {

std::string page_path(std::string_view page_id) { return "/v1/pages/" + text::percent_encode_path_segment(page_id); }

// The suffix is added after encoding, so it stays a separate segment.
std::string page_markdown_path(std::string_view page_id) { return page_path(page_id) + "/markdown"; }

}  // namespace brv::commands::pages
