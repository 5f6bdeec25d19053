#pragma once

#include <string>
#include <string_view>

namespace brv::commands::pages {

// "/v1/pages/<id>" with the ID as one percent-encoded path segment, so an ID
// holding "/", "?" or ".." still names a page and nothing else.
std::string page_path(std::string_view page_id);
// "/v1/pages/<id>/markdown".
std::string page_markdown_path(std::string_view page_id);

}  // namespace brv::commands::pages
