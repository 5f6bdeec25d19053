#pragma once

#include <span>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

namespace brv::records {
struct Capability;
}

namespace brv::workers_ui::tasks {

// The URLs of one webhook capability of a worker, one per unique webhook ID and
// in their order: "{base}/webhooks/worker/{workspace}/{worker}/{unique id}/{key}".
// Trailing "/" of the base are dropped, so exactly one "/" joins it to the path.
// Each ID and the key is percent-encoded as one path segment.
std::vector<std::string> build_webhook_urls(std::span<const std::string> unique_webhook_ids, std::string_view key,
                                            std::string_view base_url, std::string_view workspace_id,
                                            std::string_view worker_id);

// Gives every webhook capability (kind exactly "webhook") whose `webhookUrls`
// came back empty the URLs built from its state's unique webhook IDs, as
// build_webhook_urls makes them. Other capabilities, webhook capabilities that
// already have URLs and those without unique IDs stay as they are; without a
// base URL nothing changes.
void fill_webhook_urls(std::vector<records::Capability>& capabilities, const std::optional<std::string>& base_url,
                       std::string_view workspace_id, std::string_view worker_id);

}  // namespace brv::workers_ui::tasks
