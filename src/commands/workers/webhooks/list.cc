/*
 * Lists the URLs that a worker's webhook capabilities receive requests at. run resolves the worker
 * ID and session, then asks for the capability list and the worker together through
 * join_webhooks_list_requests. It caches the webhook keys, fills in URLs from the webhook base URL
 * and reduces the capabilities to WebhookEntry rows. With --verbose it writes debug lines to
 * standard error first, then the output mode picks JSON items, tab-separated plain lines or a
 * headed table. The text forms pass every server string through sanitize_server_text; JSON carries
 * the raw values.
 */
#include "commands/workers/webhooks/list.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "commands/shared/workers_prologue.h"
#include "commands/workers/webhooks/list_join.h"
#include "completions/caches.h"
#include "json/value_writer.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "workers_ui/tasks/webhook_urls.h"

namespace brv::commands::workers::webhooks::list {
namespace {

bool is_webhook(const records::Capability& capability) {
  return capability.tag == records::capability_kind::kWebhook;
}

// Joins the items with ", " inside brackets, each one rendered by json::to_compact_text from a
// JSON string value; an empty list gives "[]".
std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += json::to_compact_text(nlohmann::json(items[i]));
  }
  return out + "]";
}

// One object per entry, repeating worker_id and workspace_id in each; worker_name is added only
// when the worker look-up succeeded. An empty entry list still prints an empty array.
Status print_json(Context& ctx, const std::vector<WebhookEntry>& entries, const std::string& worker_id,
                  const std::optional<std::string>& worker_name, const std::string& workspace_id) {
  nlohmann::json items = nlohmann::json::array();
  for (const WebhookEntry& entry : entries) {
    nlohmann::json item = {{"key", entry.key}, {"url", entry.url}, {"worker_id", worker_id},
                           {"workspace_id", workspace_id}};
    if (worker_name) item["worker_name"] = *worker_name;
    items.push_back(std::move(item));
  }
  output::StdoutLock out = ctx.lock_stdout();
  return output::write_json_pretty(out, items, "Failed to serialize webhook URLs");
}

// The header names the worker as "name (id)" when a name is known, else by the ID alone. Each URL
// goes through ctx.url_text with false, while the verbose debug lines pass true.
std::string table_text(Context& ctx, const std::vector<WebhookEntry>& entries, const std::string& worker_id,
                       const std::optional<std::string>& worker_name) {
  const std::string id = output::sanitize_server_text(worker_id);
  const std::string label = worker_name ? output::sanitize_server_text(*worker_name) + " (" + id + ")" : id;
  std::string text = "Webhook URLs for " + label + ":\n";
  for (const WebhookEntry& entry : entries) {
    text += "  " + output::sanitize_server_text(entry.key) + " \u2192 " +
            ctx.url_text(output::sanitize_server_text(entry.url), false) + "\n";
  }
  return text;
}

}  // namespace

std::vector<WebhookEntry> webhook_entries(const std::vector<records::Capability>& capabilities) {
  std::vector<WebhookEntry> entries;
  for (const records::Capability& capability : capabilities) {
    // Skips capabilities that are not webhooks and those with no URLs. Only the first URL is kept,
    // which is the one the debug lines mark as picked.
    if (!is_webhook(capability) || capability.webhook_urls.empty()) continue;
    entries.push_back({capability.key, capability.webhook_urls.front()});
  }
  return entries;
}

std::string webhook_debug_lines(const std::vector<records::Capability>& capabilities,
                                const std::function<std::string(const std::string&)>& url_text) {
  std::string out;
  for (const records::Capability& capability : capabilities) {
    if (!is_webhook(capability)) continue;
    const std::size_t count = capability.webhook_urls.size();
    // The noun follows the count: 1 gives "1 entry", while 0 or 3 give "0 entries" or "3 entries".
    out += fmt::format("[debug] capability {} webhookUrls ({} entr{}):\n", output::sanitize_server_text(capability.key),
                       count, count == 1 ? "y" : "ies");
    for (std::size_t i = 0; i < count; ++i) {
      out += fmt::format("[debug]   [{}] {}{}\n", i, url_text(output::sanitize_server_text(capability.webhook_urls[i])),
                         i == 0 ? " <- picked by webhook_url()" : "");
    }
    // Both the state and its unique_webhook_ids are optional; the line appears only when both are
    // present.
    if (capability.state && capability.state->unique_webhook_ids) {
      out += "[debug]   uniqueWebhookIds: " + quoted_list(*capability.state->unique_webhook_ids) + "\n";
    }
  }
  return out;
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(config::ApiSession session, shared::resolve_session(ctx));
  // Copied before the session is moved into the client, because workspace_id is needed later for
  // URL filling and JSON.
  const std::string workspace_id = session.workspace_id;
  const api::ApiClient client = shared::new_client(ctx, std::move(session));

  // Both requests have finished by here. Only the capability list's failure ends the command; a
  // failed worker request just leaves worker_name empty.
  auto [listed, worker] = join_webhooks_list_requests(client, worker_id);
  if (!listed) return std::move(listed).error();
  records::ListCapabilitiesResponse response = std::move(listed).value();

  // The key cache is written before any output, so it is kept even if printing fails later.
  completions::cache_webhook_keys_from_capabilities(ctx.env(), ctx.run_context().environment, worker_id,
                                                    response.capabilities);
  std::optional<std::string> worker_name;
  if (worker) worker_name = worker.value().worker.name;
  // webhook_entries and the debug lines read webhook_urls only after this step has filled them in.
  workers_ui::tasks::fill_webhook_urls(response.capabilities, response.webhook_base_url, workspace_id, worker_id);
  const std::vector<WebhookEntry> entries = webhook_entries(response.capabilities);

  // Debug lines go to standard error and the write result is ignored, so they never change the
  // command's status.
  if (ctx.verbose()) {
    (void)ctx.stderr_stream().write(webhook_debug_lines(
        response.capabilities, [&ctx](const std::string& url) { return ctx.url_text(url, true); }));
  }

  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) return print_json(ctx, entries, worker_id, worker_name, workspace_id);
  if (mode == output::OutputMode::Plain) {
    std::string text;
    for (const WebhookEntry& entry : entries) {
      text += output::sanitize_server_text(worker_id) + "\t" + output::sanitize_server_text(entry.key) + "\t" +
              output::sanitize_server_text(entry.url) + "\n";
    }
    // When there are no entries, plain mode prints nothing and gives no message.
    return text.empty() ? Status() : ctx.write_stdout(text);
  }
  // Only table mode reports an empty list, on standard error, and still succeeds.
  if (entries.empty()) {
    (void)ctx.stderr_stream().write("No webhook capabilities found for this worker.\n");
    return {};
  }
  return ctx.write_stdout(table_text(ctx, entries, worker_id, worker_name));
}

}  // namespace brv::commands::workers::webhooks::list
