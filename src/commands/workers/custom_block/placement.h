#pragma once

// An instance of a deployed custom block definition put into the workspace
// through the public API. Without a target: a new private page that is the
// instance (POST /v1/pages). With one, by what the target is: a custom block
// or custom page is configured in place (PATCH, only when it is unbound or
// bindings were given); a plain page or block gets a custom block appended
// to its children (PATCH /v1/blocks/<id>/children). Requests go one after
// the other, the write last; nothing is undone on failure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "commands/workers/custom_block/api.h"
#include "commands/workers/custom_block/target_responses.h"
#include "error/result.h"
#include "ids/id_reference.h"
#include "records/capabilities/binding.h"

namespace brv::commands::workers::custom_block {

// Where the instance is.
struct CustomBlockResult {
  std::string block_id;                  // the new block, the configured one, or the page that is the instance
  std::optional<std::string> block_url;  // a page instance's URL, or a page URL with the new block as fragment
  std::optional<PlainParent> parent;     // the plain page or block that received a new block
  bool operator==(const CustomBlockResult&) const = default;
};

// {"data_sources" (only when `bindings` is given, even empty), "definition_id"}.
Result<nlohmann::json> custom_block_configuration(std::string_view definition_id,
                                                  const std::optional<std::vector<records::DataSourceBinding>>& bindings);

// The placement. A refusal of the new page with 403 is "Could not create a
// private page."; of the append with 403 "Cannot add content to parent
// `<id>`."; an append answer without a non-empty "results" whose first
// element has a non-empty string "id" is "Could not read the new custom
// block ID from the append response.". A target bound to another definition
// is refused before anything is written.
Result<CustomBlockResult> append_custom_block_content(
    const PublicApiClient& api, std::string_view title, std::string_view definition_id,
    const std::optional<ids::TargetRef>& target,
    const std::optional<std::vector<records::DataSourceBinding>>& bindings);

}  // namespace brv::commands::workers::custom_block
