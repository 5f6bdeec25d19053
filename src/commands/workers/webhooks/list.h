#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/context.h"
#include "commands/workers/webhooks_args.h"
#include "error/result.h"
#include "records/capabilities/capability.h"

// `brv workers webhooks list`: the URL each webhook capability of a worker
// receives requests at.
namespace brv::commands::workers::webhooks::list {

// A webhook capability and the URL it is listed with (its first one).
struct WebhookEntry {
  std::string key;
  std::string url;
};

// The entries of the list's webhook capabilities that have a URL, in order.
std::vector<WebhookEntry> webhook_entries(const std::vector<records::Capability>& capabilities);

// The --verbose lines of every webhook capability: its URL count, each URL
// (the first marked as the one picked) and its unique webhook IDs.
// `url_text` renders a URL for standard error.
std::string webhook_debug_lines(const std::vector<records::Capability>& capabilities,
                                const std::function<std::string(const std::string&)>& url_text);

}  // namespace brv::commands::workers::webhooks::list
