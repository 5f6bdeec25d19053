/*
 * Builds the webhook URLs of worker capabilities as
 * base/webhooks/worker/<workspace>/<worker>/<unique id>/<key>, percent-encoding each of those four
 * pieces as one path segment. fill_webhook_urls applies build_webhook_urls only to webhook
 * capabilities that have unique webhook ids and no URLs yet.
 */
#include "output/webhook_urls.h"

#include "records/capabilities/capability.h"

namespace brv::output {
namespace {

// Characters a path segment may hold as they are: unreserved, sub-delimiters, ":" and "@".
bool is_segment_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
    case ':': case '@':
      return true;
    default:
      return false;
  }
}

void append_segment(std::string& out, std::string_view segment) {
  // Bytes outside is_segment_char become % and two upper-case hex digits, so a "/" inside an id
  // becomes "%2F" and a space "%20", keeping every value inside its own segment.
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('/');
  for (char ch : segment) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_segment_char(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xf]);
    }
  }
}

}  // namespace

std::vector<std::string> build_webhook_urls(std::span<const std::string> unique_webhook_ids, std::string_view key,
                                            std::string_view base_url, std::string_view workspace_id,
                                            std::string_view worker_id) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  // Trailing slashes have been dropped from base_url, so the joined path never holds "//" before
  // webhooks.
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
  // Without a base URL no capability is changed; URLs already present are always kept as they are.
  if (!base_url) return;
  for (records::Capability& capability : capabilities) {
    if (capability.tag != records::capability_kind::kWebhook || !capability.webhook_urls.empty()) continue;
    if (!capability.state || !capability.state->unique_webhook_ids) continue;
    capability.webhook_urls =
        build_webhook_urls(*capability.state->unique_webhook_ids, capability.key, *base_url, workspace_id, worker_id);
  }
}

}  // namespace brv::output
