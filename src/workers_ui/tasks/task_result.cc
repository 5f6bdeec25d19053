/*
 * Reads the failure out of a task result. Alternatives with an `outcome` member report its error;
 * the others never fail. The text and status helpers derive the activity log's values from this
 * single lookup.
 */
#include "workers_ui/tasks/task_result.h"

namespace brv::workers_ui::tasks {

const TuiErrorText* tui_task_error(const TuiTaskResult& result) {
  return std::visit(
      [](const auto& r) -> const TuiErrorText* {
        // Chosen at compile time by whether the alternative has an `outcome` member.
        if constexpr (requires { r.outcome; }) {
          return failure_of(r.outcome);
        } else {
          return nullptr;  // SyncHealthLoaded, OauthTokenLoaded
        }
      },
      result);
}

std::optional<std::string> tui_task_error_text(const TuiTaskResult& result) {
  if (const TuiErrorText* error = tui_task_error(result)) return error->message;
  return std::nullopt;
}

std::uint16_t tui_task_status(const TuiTaskResult& result) {
  if (const TuiErrorText* error = tui_task_error(result)) return error->status.value_or(0);
  return 200;
}

}  // namespace brv::workers_ui::tasks
