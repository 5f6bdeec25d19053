/*
 * Maps a task to its HTTP method word and to the activity label shown for it. The label visitor
 * has one lambda per alternative, so a task kind without a lambda here fails to compile.
 * LoadSyncHealth and LoadOauthToken get no label.
 */
#include "workers_ui/tasks/tui_task.h"

#include <fmt/format.h>

#include "records/record_fwd.h"

namespace brv::workers_ui::tasks {
namespace {

// Merges the lambdas into one callable whose overloads std::visit picks by alternative type; the
// deduction guide below lets it be built straight from lambdas.
template <class... F>
struct TaskKindOverloaded : F... {
  using F::operator()...;
};
template <class... F>
TaskKindOverloaded(F...) -> TaskKindOverloaded<F...>;

}  // namespace

std::string_view tui_task_method(TuiTaskKind kind) {
  switch (kind) {
    case TuiTaskKind::Trigger:
      return "POST";
    case TuiTaskKind::PauseResume:
      return "PATCH";
    // Every load kind lands here, so any kind not listed above is reported as GET.
    default:
      return "GET";
  }
}

std::optional<std::string> tui_task_label(const TuiTask& task) {
  using Label = std::optional<std::string>;
  return std::visit(
      TaskKindOverloaded{
          [](const LoadSyncHealth&) -> Label { return std::nullopt; },
          [](const LoadCapabilities& t) -> Label { return fmt::format("Load capabilities ({})", t.worker_id); },
          [](const LoadSyncStatus& t) -> Label { return fmt::format("Load sync status ({})", t.worker_id); },
          [](const LoadRuns& t) -> Label {
            // Any present cursor, even an empty one, makes the label read as a next page.
            if (t.cursor) return fmt::format("Load more runs ({})", t.worker_id);
            return fmt::format("Load runs ({})", t.worker_id);
          },
          [](const LoadSecrets& t) -> Label { return fmt::format("Load secrets ({})", t.worker_id); },
          [](const LoadOauthToken&) -> Label { return std::nullopt; },
          [](const LoadWorkers&) -> Label { return std::string("Load workers"); },
          [](const LoadRunLogs& t) -> Label { return fmt::format("Load run logs ({})", t.run_id); },
          [](const Trigger& t) -> Label {
            // The kind is spelled by records::to_text, and the capability key is quoted, e.g.
            // Trigger followed by the kind text and "orders".
            return fmt::format("Trigger {} \"{}\"", records::to_text(t.kind), t.capability_key);
          },
          [](const PauseResume& t) -> Label {
            return fmt::format("{} {} \"{}\"", t.pause ? "Pause" : "Resume", records::to_text(t.kind),
                               t.capability_key);
          },
      },
      task);
}

}  // namespace brv::workers_ui::tasks
