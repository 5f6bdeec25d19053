/*
 * Builds the public webhook URLs of a worker's webhook capabilities and fills them into the
 * capabilities whose URL list came back empty. build_webhook_urls does the joining, and
 * fill_webhook_urls picks the capabilities and passes it each one's unique IDs and key, with the
 * shared base, workspace and worker.
 */
#include "workers_ui/tasks/webhook_urls.h"

#include "records/capabilities/capability.h"
#include "text/path_segment.h"

namespace brv::workers_ui::tasks {
namespace {

// Every segment brings its own leading slash, so the fixed path before them ends without one.
void append_segment(std::string& out, std::string_view segment) {
  out.push_back('/');
  out += text::percent_encode_path_segment(segment);
}

}  // namespace

std::vector<std::string> build_webhook_urls(std::span<const std::string> unique_webhook_ids, std::string_view key,
                                            std::string_view base_url, std::string_view workspace_id,
                                            std::string_view worker_id) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  std::vector<std::string> urls;
  urls.reserve(unique_webhook_ids.size());
  for (const std::string& unique_id : unique_webhook_ids) {
    std::string url(base_url);
    url.append("/webhooks/worker");
    append_segment(url, workspace_id);
    append_segment(url, worker_id);
    append_segment(url, unique_id);
    append_segment(url, key);
    urls.push_back(std::move(url));
  }
  return urls;
}

void fill_webhook_urls(std::vector<records::Capability>& capabilities, const std::optional<std::string>& base_url,
                       std::string_view workspace_id, std::string_view worker_id) {
  if (!base_url) return;
  for (records::Capability& capability : capabilities) {
    // Capabilities of another kind, or whose URLs are already set, are skipped, so calling this
    // again leaves filled URLs as they are.
    if (capability.tag != records::capability_kind::kWebhook || !capability.webhook_urls.empty()) continue;
    if (!capability.state || !capability.state->unique_webhook_ids) continue;
    capability.webhook_urls =
        build_webhook_urls(*capability.state->unique_webhook_ids, capability.key, *base_url, workspace_id, worker_id);
  }
}

}  // namespace brv::workers_ui::tasks
