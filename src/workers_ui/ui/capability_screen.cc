/*
 * Draws the screen for one capability of one worker, and supplies the screen stack's breadcrumb
 * and the confirmation questions. draw_capability_screen looks up the top screen's capability in
 * the worker's loaded details. draw_loaded then finds its sync status, builds the name, type and
 * status header, and appends the section for its kind from the capability_sections builders. It
 * also sets the key hints that status allows. Everything is read from the app state; only the
 * frame is written.
 */
#include "workers_ui/ui/capability_screen.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "records/capabilities/capability.h"
#include "records/capabilities/sync_status.h"
#include "records/workers/run.h"
#include "text/ascii.h"
#include "tui/paragraph.h"
#include "workers_ui/ui/capability_sections.h"
#include "workers_ui/ui/elements.h"

namespace brv::workers_ui::ui {
namespace {

namespace kind = records::capability_kind;

// Sync and AI connector share blue; any kind not listed is white.
tui::Color kind_color(std::string_view tag) {
  if (tag == kind::kSync || tag == kind::kAiConnector) return tui::Color::Blue;
  if (tag == kind::kTool) return tui::Color::Cyan;
  if (tag == kind::kAction) return tui::Color::Yellow;
  if (tag == kind::kOauth) return tui::Color::Magenta;
  if (tag == kind::kWebhook) return tui::Color::Green;
  return tui::Color::White;
}

// Colors the status word as the server sent it; an unknown word is white.
tui::Color status_word_color(std::string_view word) {
  if (word == "error") return tui::Color::Red;
  if (word == "healthy") return tui::Color::Green;
  if (word == "warning") return tui::Color::Yellow;
  if (word == "initializing") return tui::Color::Cyan;
  if (word == "needs_configuration") return tui::Color::DarkGray;
  return tui::Color::White;
}

// The sync kind of a capability kind: only "sync" and "ai_connector" have one.
std::optional<records::CapabilityType> sync_kind(std::string_view tag) {
  if (tag == kind::kSync) return records::CapabilityType::Sync;
  if (tag == kind::kAiConnector) return records::CapabilityType::AiConnector;
  return std::nullopt;
}

// The first loaded status of the key; of the same sync kind when the
// capability has one.
const records::SyncTaskStatus* find_sync_status(const app::WorkerDetail& detail, std::string_view key,
                                                std::optional<records::CapabilityType> kind) {
  // Statuses not yet loaded give no status, which hides the Status line and the trigger and pause
  // hints.
  const auto* statuses = app::loaded_list(detail.sync_statuses);
  if (!statuses) return nullptr;
  for (const records::SyncTaskStatus& status : *statuses) {
    if (status.capability_key != key) continue;
    // Without a sync kind, any status with the same key matches.
    if (kind && status.capability_type != *kind) continue;
    return &status;
  }
  return nullptr;
}

// The loaded runs whose name contains the key, in order.
std::vector<records::Run> capability_runs(const app::WorkerDetail& detail, std::string_view key) {
  std::vector<records::Run> runs;
  if (const auto* loaded = app::loaded_list(detail.runs)) {
    for (const records::Run& run : *loaded) {
      // A substring match, so the key "orders" also matches a run named "orders_backfill".
      if (run.name.find(key) != std::string::npos) runs.push_back(run);
    }
  }
  return runs;
}

std::vector<KeyHint> key_hints(const std::optional<records::CapabilityType>& kind,
                               const records::SyncTaskStatus* status) {
  std::vector<KeyHint> hints{{"\u2191\u2193", "scroll"}};
  // Trigger is offered for both sync kinds once a status is loaded, pause and resume only for
  // Sync, so an AI connector gets "t" but no "p". The pause label follows the status: a disabled
  // one offers "resume sync".
  if (kind && status) hints.push_back({"t", "trigger"});
  if (kind == records::CapabilityType::Sync && status) {
    hints.push_back({"p", status->disabled ? "resume sync" : "pause sync"});
  }
  hints.insert(hints.end(), {{"r", "refresh"}, {"esc", "back"}, {"?", "help"}, {"q", "quit"}});
  return hints;
}

// Each kind reads only what it needs: tool and action their runs, OAuth the token entries, webhook
// the capability itself. An unknown kind gets a dim notice.
std::vector<tui::Line> kind_section(const app::TuiApp& app, const app::CapabilityScreen& screen,
                               const app::WorkerDetail& detail, const records::Capability& capability,
                               const records::SyncTaskStatus* status) {
  const std::string_view tag = capability.tag;
  const std::string& key = screen.capability_key;
  // Both sync kinds share the status section, which gets the runs already filtered by key and the
  // screen's base URL as its link base.
  if (tag == kind::kSync || tag == kind::kAiConnector) {
    return sync_status_lines(status, capability_runs(detail, key), key, screen.base_url, *app.clock);
  }
  if (tag == kind::kTool || tag == kind::kAction) return last_run_lines(capability_runs(detail, key), key);
  if (tag == kind::kOauth) return oauth_status_lines(detail.oauth_tokens, key);
  if (tag == kind::kWebhook) return webhook_url_lines(capability);
  return {tui::Line("No details available.", tui::Style().dim())};
}

void draw_loaded(tui::Frame& frame, const app::TuiApp& app, const app::CapabilityScreen& screen,
                 const app::WorkerDetail& detail, const records::Capability& capability) {
  const std::optional<records::CapabilityType> kind = sync_kind(capability.tag);
  const records::SyncTaskStatus* status = find_sync_status(detail, screen.capability_key, kind);

  std::vector<tui::Line> lines;
  lines.push_back(header_line("  Name     ", tui::Span(server_text(screen.capability_key))));
  // The kind is shown upper-cased, e.g. "ai_connector" as "AI_CONNECTOR".
  lines.push_back(header_line("  Type     ", tui::Span(text::ascii_upper(server_text(capability.tag)),
                                                  tui::Style().fg(kind_color(capability.tag)).bold())));
  if (status) {
    // A disabled status shows PAUSED in yellow in place of the server's status word.
    lines.push_back(header_line("  Status   ", status->disabled
                                                   ? tui::Span("PAUSED", tui::Style().fg(tui::Color::Yellow).bold())
                                                   : tui::Span(text::ascii_upper(server_text(status->status)),
                                                          tui::Style().fg(status_word_color(status->status)).bold())));
  }
  lines.push_back(rule_line(2, 40));
  // Each section line is indented by two columns; only its spans are kept.
  for (tui::Line& line : kind_section(app, screen, detail, capability, status)) {
    tui::Line indented{tui::Span("  ")};
    for (tui::Span& span : line.spans) indented.spans.push_back(std::move(span));
    lines.push_back(std::move(indented));
  }

  const tui::Block block = styled_block(screen_breadcrumb(app), key_hints_line(key_hints(kind, status)));
  // The screen's scroll offset moves the header lines along with the section.
  frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))).block(block).wrap(tui::Wrap{false}).scroll(screen.scroll),
                      frame.area());
}

}  // namespace

std::string screen_breadcrumb(const app::TuiApp& app) {
  std::string out;
  for (const app::Screen& screen : app.screens) {
    // Each title after the first is preceded by the separator, so a stack of two gives "Workers ›
    // orders".
    if (!out.empty()) out += " \u203a ";
    std::visit(
        [&out](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, app::WorkersScreen>) {
            out += "Workers";
          } else if constexpr (std::is_same_v<S, app::CapabilityScreen>) {
            out += server_text(s.capability_key);
          } else {
            out += server_text(s.run.run_id);
          }
        },
        screen);
  }
  return out;
}

std::string confirmation_question(const app::ConfirmTriggerPopup& popup) {
  return fmt::format("Trigger {} \"{}\"?", records::to_text(popup.task.kind), popup.task.capability_key);
}

std::string confirmation_question(const app::ConfirmPauseResumePopup& popup) {
  return fmt::format("{} {} \"{}\"?", popup.task.pause ? "Pause" : "Resume", records::to_text(popup.task.kind),
                     popup.task.capability_key);
}

std::optional<std::string> confirmation_question(const app::Popup& popup) {
  if (const auto* trigger = std::get_if<app::ConfirmTriggerPopup>(&popup)) return confirmation_question(*trigger);
  if (const auto* pause = std::get_if<app::ConfirmPauseResumePopup>(&popup)) return confirmation_question(*pause);
  // Other popups have no question, so a caller can tell a confirmation popup by a present result.
  return std::nullopt;
}

void draw_capability_screen(tui::Frame& frame, const app::TuiApp& app) {
  // The sync times are counted from now.
  frame.mark_animated();
  if (app.screens.empty()) return;
  const auto* screen = std::get_if<app::CapabilityScreen>(&app.screens.back());
  if (!screen) return;

  const records::Capability* capability = nullptr;
  const app::WorkerDetail* detail = nullptr;
  // The capability is looked up by key among the worker's loaded capabilities, and the first match
  // wins.
  if (const auto it = app.worker_data.details.find(screen->worker_id); it != app.worker_data.details.end()) {
    detail = &it->second;
    if (const auto* capabilities = app::loaded_list(detail->capabilities)) {
      for (const records::Capability& c : *capabilities) {
        if (c.key == screen->capability_key) {
          capability = &c;
          break;
        }
      }
    }
  }
  // Loading covers three cases: no detail for the worker, capabilities not yet loaded, and a
  // loaded list without the key.
  if (!capability) {
    const tui::Block block = styled_block(screen_breadcrumb(app));
    frame.render_widget(tui::Paragraph(tui::Text(tui::Line(std::string("Loading") + std::string(kLoadingEllipsis), tui::Style().dim())))
                            .block(block),
                        frame.area());
    return;
  }
  draw_loaded(frame, app, *screen, *detail, *capability);
}

}  // namespace brv::workers_ui::ui
