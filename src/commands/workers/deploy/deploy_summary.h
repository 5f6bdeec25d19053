#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/context.h"
#include "commands/workers/sync/sync_lookups.h"
#include "error/result.h"
#include "output/output_mode.h"
#include "records/capabilities/capability.h"
#include "records/record_fwd.h"

// What a finished worker deploy reports: the worker, its capabilities and
// database links before and after the deploy, shown as a text summary on
// standard error, as plain lines or as JSON on standard output.
namespace brv::commands::workers::deploy {

struct DeploySummary {
  std::string worker_id;
  std::string base_url;  // the web application the worker link points into
  std::vector<records::Capability> previous_capabilities;  // empty for a new worker
  std::vector<records::Capability> current_capabilities;   // webhook URLs already rebuilt
  std::vector<sync::SyncCollection> previous_database_links;
  std::vector<sync::SyncCollection> current_database_links;
  bool is_update = false;
};

// One {"key","url"} entry of the JSON form.
struct KeyUrl {
  std::string key;
  std::string url;

  bool operator==(const KeyUrl&) const = default;
};
BRV_DECLARE_RECORD(KeyUrl);

// The JSON form of a summary; every field is always written.
struct DeploySummaryJson {
  std::string worker_id;
  std::string worker_url;
  bool is_update = false;
  std::vector<records::Capability> capabilities;
  std::vector<KeyUrl> webhook_urls;
  std::vector<KeyUrl> database_links;
};
BRV_DECLARE_RECORD(DeploySummaryJson);

// "<base_url>/developers/workers/<worker_id>", joined as they are.
std::string worker_url(const DeploySummary& summary);

// The summary in `mode`: Table as text on standard error, Plain as the
// worker ID line and one "<kind>\t<key>" line per current capability, Json
// as the DeploySummaryJson record ("Failed to serialize deploy summary").
Status print_deploy_summary(Context& ctx, const DeploySummary& summary, output::OutputMode mode);

// The text summary on standard error; write errors are ignored.
void print_deploy_summary_text(Context& ctx, const DeploySummary& summary);

DeploySummaryJson deploy_summary_json(const DeploySummary& summary);

// The slash command of a custom block, when its config declares a valid one
// (manifest.slashCommand: 1 to 64 bytes of a-z, 0-9, "_" and "-", starting
// with a letter or digit).
std::optional<std::string> valid_slash_command(const records::Capability& capability);

}  // namespace brv::commands::workers::deploy
