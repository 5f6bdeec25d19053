/*
 * Turns a schedule JSON value into display text. Any unexpected shape (not an object, a missing or
 * non-string type, an unknown type word) yields "unknown" instead of throwing.
 */
#include "workers_ui/tasks/sync_schedule.h"

#include <nlohmann/json.hpp>

#include "output/relative_time.h"

namespace brv::workers_ui::tasks {

std::string format_sync_schedule(const nlohmann::json& schedule) {
  if (!schedule.is_object()) return "unknown";
  const auto type = schedule.find("type");
  if (type == schedule.end() || !type->is_string()) return "unknown";
  const std::string& word = type->get_ref<const std::string&>();
  if (word == "interval") {
    const auto interval = schedule.find("intervalMs");
    // is_number accepts both integer and floating JSON numbers, and get<double> reads either.
    if (interval == schedule.end() || !interval->is_number()) return "interval (unknown)";
    return "every " + output::format_duration_ms(interval->get<double>());
  }
  if (word == "continuous") return "continuous";
  return "unknown";
}

}  // namespace brv::workers_ui::tasks
