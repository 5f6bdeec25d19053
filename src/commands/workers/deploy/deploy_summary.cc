/*
 * Renders the result of a deploy in one of three output modes. Table mode writes a styled report
 * to stderr: the worker URL, then each capability kind and the database links as a diff of
 * previous against current, followed by follow-up hints. Plain mode writes the worker ID and one
 * tag/key line per capability to stdout. JSON mode writes a record built from the current state
 * only. The diff items point into the summary's vectors, so the summary must outlive the writer's
 * calls.
 */
#include "commands/workers/deploy/deploy_summary.h"

#include <algorithm>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "output/json_print.h"
#include "output/server_text.h"
#include "output/status.h"
#include "output/style.h"
#include "records/field_table.h"

namespace brv::commands::workers::deploy {

// Each member is paired with its key name.
BRV_DEFINE_RECORD(KeyUrl,
    field<&Self::key>("key"),
    field<&Self::url>("url"));

BRV_DEFINE_RECORD(DeploySummaryJson,
    field<&Self::worker_id>("worker_id"),
    field<&Self::worker_url>("worker_url"),
    field<&Self::is_update>("is_update"),
    field<&Self::capabilities>("capabilities"),
    field<&Self::webhook_urls>("webhook_urls"),
    field<&Self::database_links>("database_links"));

namespace {

namespace style = output::style;

using records::Capability;
using sync::SyncCollection;

struct Section {
  // The one entry with an empty kind is drawn by `database_section` instead of
  // `capability_section`.
  std::string_view kind;  // empty: the database links
  std::string_view heading;
};

// The table order is the print order of the sections. Databases come between Workflows and Custom
// blocks.
constexpr Section kSections[] = {
    {"sync", "Syncs"},           {"tool", "Tools"},           {"oauth", "OAuth"},
    {"webhook", "Webhooks"},     {"ai_connector", "AI connectors"}, {"automation", "Automations"},
    {"workflow", "Workflows"},   {"", "Databases"},           {"custom_block", "Custom blocks"},
};

enum class Change { Added, Removed, Unchanged };

struct CapabilityItem {
  // Points into the summary's capability vectors and is never owned.
  const Capability* capability;
  Change change;
};

struct DatabaseGroup {
  std::string url;
  std::vector<std::string> keys;  // ascending, duplicates kept
};

struct DatabaseItem {
  const DatabaseGroup* group;
  Change change;
};

// Returns pointers into `list`, so the result is only valid while `list` lives unchanged.
std::vector<const Capability*> capabilities_of_kind(const std::vector<Capability>& list, std::string_view kind) {
  std::vector<const Capability*> found;
  for (const Capability& capability : list) {
    if (capability.tag == kind) found.push_back(&capability);
  }
  return found;
}

bool has_kind(const std::vector<Capability>& list, std::string_view kind) {
  return std::any_of(list.begin(), list.end(), [&](const Capability& c) { return c.tag == kind; });
}

// Capabilities are matched by key alone. A capability that keeps its key but changes its config is
// shown as unchanged.
bool has_key(const std::vector<const Capability*>& list, const std::string& key) {
  return std::any_of(list.begin(), list.end(), [&](const Capability* c) { return c->key == key; });
}

// The map sorts groups by URL. For example, links (b, U1), (a, U1), (c, U2) become U1 with keys a,
// b, and U2 with key c.
std::vector<DatabaseGroup> group_database_links(const std::vector<SyncCollection>& links) {
  std::map<std::string, std::vector<std::string>> by_url;
  for (const SyncCollection& link : links) by_url[link.database_link].push_back(link.capability_key);
  std::vector<DatabaseGroup> groups;
  for (auto& [url, keys] : by_url) {
    std::sort(keys.begin(), keys.end());
    groups.push_back({url, std::move(keys)});
  }
  return groups;
}

// Accepts 1 to 64 characters that start with a lower-case letter or digit and continue with those
// characters, `_` or `-`. So "my_block-2" passes, while "-x", "Block" and "" fail.
bool valid_slash_text(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  const auto lower_or_digit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!lower_or_digit(text.front())) return false;
  return std::all_of(text.begin(), text.end(), [&](char c) { return lower_or_digit(c) || c == '_' || c == '-'; });
}

// Each key is sanitized before it is joined with ", ". An empty list gives "".
std::string joined(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) {
    if (!text.empty()) text += ", ";
    text += output::sanitize_server_text(key);
  }
  return text;
}

// Writes the table report. The writer holds the context by reference and owns the stream. Write
// errors are ignored throughout.
class SummaryWriter {
public:
  SummaryWriter(Context& ctx, output::StyledStream out) : ctx_(ctx), out_(std::move(out)) {}

  void line(std::initializer_list<std::string_view> pieces) {
    (void)out_.write_pieces(pieces);
    (void)out_.write("\n");
  }
  void blank() { (void)out_.write("\n"); }
  // Server text is sanitized before the context formats it as a link.
  std::string url(std::string_view url) const { return ctx_.url_text(output::sanitize_server_text(url), true); }
  output::StyledStream& stream() { return out_; }

  void capability_section(const DeploySummary& summary, const Section& section) {
    const auto previous = capabilities_of_kind(summary.previous_capabilities, section.kind);
    const auto current = capabilities_of_kind(summary.current_capabilities, section.kind);
    std::vector<CapabilityItem> items;
    // Current items come first, then removed ones. For example, previous {a, b} and current {b, c}
    // give b unchanged, c added and a removed; after sorting they read a-, b, c+.
    for (const Capability* c : current) items.push_back({c, has_key(previous, c->key) ? Change::Unchanged : Change::Added});
    for (const Capability* c : previous) {
      if (!has_key(current, c->key)) items.push_back({c, Change::Removed});
    }
    // A kind that appears in neither list prints no heading at all.
    if (items.empty()) return;
    std::stable_sort(items.begin(), items.end(),
                     [](const CapabilityItem& a, const CapabilityItem& b) { return a.capability->key < b.capability->key; });
    heading(section.heading);
    for (const CapabilityItem& item : items) {
      const std::string key = output::sanitize_server_text(item.capability->key);
      std::string suffix;
      // A removed capability is shown without its slash command.
      if (item.change != Change::Removed) {
        if (auto slash = valid_slash_command(*item.capability)) suffix = "  /" + *slash;
      }
      switch (item.change) {
        case Change::Added: line({"    ", style::kGreen, "+", style::kReset, " ", key, suffix}); break;
        case Change::Removed: line({"    ", style::kRed, "-", style::kReset, " ", key}); break;
        // An unchanged line puts two spaces where the sign would be, so its key lines up, and the
        // whole line is dimmed.
        case Change::Unchanged: line({"    ", style::kDim, "  ", key, suffix, style::kReset}); break;
      }
    }
  }

  void database_section(const DeploySummary& summary, const Section& section) {
    const std::vector<DatabaseGroup> previous = group_database_links(summary.previous_database_links);
    const std::vector<DatabaseGroup> current = group_database_links(summary.current_database_links);
    const auto has_url = [](const std::vector<DatabaseGroup>& groups, const std::string& url) {
      return std::any_of(groups.begin(), groups.end(), [&](const DatabaseGroup& g) { return g.url == url; });
    };
    std::vector<DatabaseItem> items;
    // Groups are compared by URL only. A database that keeps its URL but gains or loses syncs
    // shows as unchanged, with its current keys.
    for (const DatabaseGroup& g : current) items.push_back({&g, has_url(previous, g.url) ? Change::Unchanged : Change::Added});
    for (const DatabaseGroup& g : previous) {
      if (!has_url(current, g.url)) items.push_back({&g, Change::Removed});
    }
    if (items.empty()) return;
    std::stable_sort(items.begin(), items.end(),
                     [](const DatabaseItem& a, const DatabaseItem& b) { return a.group->url < b.group->url; });
    heading(section.heading);
    for (const DatabaseItem& item : items) {
      const std::string link = url(item.group->url);
      // The label is singular only for exactly one key. A group shows every key, duplicates
      // included.
      const std::string label = item.group->keys.size() == 1 ? "Used by sync" : "Used by syncs";
      const std::string keys = joined(item.group->keys);
      switch (item.change) {
        case Change::Added:
          line({"    ", style::kGreen, "+", style::kReset, " ", link});
          line({"        ", label, ": ", keys});
          break;
        case Change::Removed:
          line({"    ", style::kRed, "-", style::kReset, " ", link});
          line({"        ", label, ": ", keys});
          break;
        case Change::Unchanged:
          line({"    ", style::kDim, "  ", link, style::kReset});
          line({"        ", style::kDim, label, ": ", keys, style::kReset});
          break;
      }
    }
  }

private:
  void heading(std::string_view text) {
    // Each section starts with a blank line, so headings are set apart from what comes before.
    blank();
    line({"  ", text, ":"});
  }

  Context& ctx_;
  output::StyledStream out_;
};

}  // namespace

std::string worker_url(const DeploySummary& summary) {
  // The path is appended to the base URL as it is, so a base ending in "/" gives a double slash.
  return summary.base_url + "/developers/workers/" + summary.worker_id;
}

std::optional<std::string> valid_slash_command(const Capability& capability) {
  // Only a custom block whose config is an object holding an object "manifest" with a string
  // "slashCommand" that passes `valid_slash_text` has one. Every other case gives nullopt.
  if (capability.tag != records::capability_kind::kCustomBlock || !capability.config) return std::nullopt;
  const nlohmann::json& config = *capability.config;
  if (!config.is_object()) return std::nullopt;
  const auto manifest = config.find("manifest");
  if (manifest == config.end() || !manifest->is_object()) return std::nullopt;
  const auto slash = manifest->find("slashCommand");
  if (slash == manifest->end() || !slash->is_string()) return std::nullopt;
  const std::string& text = slash->get_ref<const std::string&>();
  if (!valid_slash_text(text)) return std::nullopt;
  return text;
}

void print_deploy_summary_text(Context& ctx, const DeploySummary& summary) {
  SummaryWriter w(ctx, ctx.stderr_stream());
  const std::vector<Capability>& current = summary.current_capabilities;

  output::write_success_to(w.stream(), summary.is_update ? "Worker updated" : "Worker created");
  // The URL is sanitized here and sanitized again inside `w.url`.
  w.line({"  ", style::kCyan, "\u2192", style::kReset, " ", w.url(output::sanitize_server_text(worker_url(summary)))});

  for (const Section& section : kSections) {
    if (section.kind.empty()) {
      w.database_section(summary, section);
    } else {
      w.capability_section(summary, section);
    }
  }

  // The agent and sync-status hints are shown only for a newly created worker.
  if (!summary.is_update) {
    if (has_kind(current, records::capability_kind::kTool)) {
      w.blank();
      w.line({"  To connect this worker to an agent, open a custom agent's"});
      w.line({"  configuration and use \"Add connection\" in \"Tools and access\"."});
    }
    if (has_kind(current, records::capability_kind::kSync)) {
      w.blank();
      w.line({"  To check sync status, run: brv workers sync status"});
    }
  }

  if (has_kind(current, records::capability_kind::kCustomBlock)) {
    const auto slash_count = std::count_if(current.begin(), current.end(),
                                           [](const Capability& c) { return valid_slash_command(c).has_value(); });
    // The wording follows the number of valid slash commands. For example, two give " or one of
    // the slash commands above".
    const char* tail = slash_count == 0   ? ""
                       : slash_count == 1 ? " or the slash command above"
                                          : " or one of the slash commands above";
    w.blank();
    w.line({"  To add a custom block to Brivel, use /custom", tail, "."});
  }

  // The state-reset hint applies only to an update whose current capabilities include a sync.
  if (summary.is_update && has_kind(current, records::capability_kind::kSync)) {
    w.blank();
    w.line({"  ", style::kCyan, "hint:", style::kReset, " ", style::kDim,
            "Sync re-deployed. You may want to reset sync state:", style::kReset});
    w.line({"        ", style::kDim, "brv workers sync state reset <key>", style::kReset});
  }

  std::vector<const Capability*> webhooks;
  for (const Capability& c : current) {
    // Only webhooks with at least one URL are listed, each by its first URL.
    if (c.tag == records::capability_kind::kWebhook && !c.webhook_urls.empty()) webhooks.push_back(&c);
  }
  if (!webhooks.empty()) {
    w.blank();
    w.line({"  Webhook URLs:"});
    for (const Capability* c : webhooks) {
      w.line({"    ", style::kCyan, "\u2192", style::kReset, " ", w.url(c->webhook_urls.front()), "  (",
              output::sanitize_server_text(c->key), ")"});
    }
    w.blank();
    w.line({"  To list webhook URLs later, run: brv workers webhooks list"});
  }
}

// The JSON holds only the current state, with no diff. Database links are listed one pair per
// link, in the server's order and without grouping.
DeploySummaryJson deploy_summary_json(const DeploySummary& summary) {
  DeploySummaryJson json;
  json.worker_id = summary.worker_id;
  json.worker_url = worker_url(summary);
  json.is_update = summary.is_update;
  json.capabilities = summary.current_capabilities;
  for (const Capability& c : summary.current_capabilities) {
    if (c.tag == records::capability_kind::kWebhook && !c.webhook_urls.empty()) {
      json.webhook_urls.push_back({c.key, c.webhook_urls.front()});
    }
  }
  for (const SyncCollection& link : summary.current_database_links) {
    json.database_links.push_back({link.capability_key, link.database_link});
  }
  return json;
}

Status print_deploy_summary(Context& ctx, const DeploySummary& summary, output::OutputMode mode) {
  switch (mode) {
    // Table mode writes to stderr. Plain and JSON write to stdout.
    case output::OutputMode::Table:
      print_deploy_summary_text(ctx, summary);
      return {};
    case output::OutputMode::Plain: {
      std::string text = output::sanitize_server_text(summary.worker_id) + "\n";
      for (const Capability& c : summary.current_capabilities) {
        text += output::sanitize_server_text(c.tag) + "\t" + output::sanitize_server_text(c.key) + "\n";
      }
      return ctx.write_stdout(text);
    }
    case output::OutputMode::Json: {
      const DeploySummaryJson json = deploy_summary_json(summary);
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, json, "Failed to serialize deploy summary");
    }
  }
  // Reached only for a mode value outside the three enumerators, and it then prints nothing.
  return {};
}

}  // namespace brv::commands::workers::deploy
