#pragma once

// The text of a sync task's schedule, shown by `workers sync status` and the
// terminal UI's capability screen.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace brv::workers_ui::tasks {

// "every <duration>" for {"type":"interval","intervalMs":<number>},
// "interval (unknown)" without a number, "continuous", else "unknown".
std::string format_sync_schedule(const nlohmann::json& schedule);

}  // namespace brv::workers_ui::tasks
