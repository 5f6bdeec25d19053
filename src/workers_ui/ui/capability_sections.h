#pragma once

// The kind-specific part of the capability screen: what a sync or
// ai_connector task is doing, how a tool's or action's last runs went,
// whether an OAuth capability is connected, and a webhook's URL. Each builder
// returns the section's lines and draws nothing; labels are padded to 17
// columns.
//
//   std::vector<Line> lines = sync_status_lines(status, runs, "orders", base_url, *app.clock);

#include <span>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "records/capabilities/capability.h"
#include "records/capabilities/sync_status.h"
#include "records/workers/run.h"
#include "workers_ui/app/worker_data.h"
#include "tui/text.h"

namespace brv::workers_ui::ui {

// A sync task's database (or AI connector), schedule, health checks and run
// statistics, and the number of runs whose name contains `key`. Without a
// status: "Syncable status not available". Database links are
// "<link_base>/ds/<collection ID>"; times are shown relative to `clock`.
std::vector<tui::Line> sync_status_lines(const records::SyncTaskStatus* status, std::span<const records::Run> runs,
                                    std::string_view key, std::string_view link_base, const platform::Clock& clock);

// The runs whose name contains `key`: their count with how many passed and
// failed, and the newest one's exit code and start; "No recent executions"
// when there are none.
std::vector<tui::Line> last_run_lines(std::span<const records::Run> runs, std::string_view key);

// Whether the OAuth capability `key` is connected, and until when; "···"
// while its token state is not known.
std::vector<tui::Line> oauth_status_lines(std::span<const app::OauthTokenEntry> tokens, std::string_view key);

// The webhook capability's first URL, or "unavailable".
std::vector<tui::Line> webhook_url_lines(const records::Capability& capability);

}  // namespace brv::workers_ui::ui
