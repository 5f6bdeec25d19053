/*
 * Draws one worker's detail as a tab bar above the body of the chosen tab. Each tab reads a list
 * from the detail state that is either a LoadFailed, not yet loaded (loaded_list gives null), or
 * loaded. These three states show, in turn, the error, a spinner line turned by the tick, or the
 * content. The Overview and Runs tables draw with TableState kept in the detail, so selection and
 * scroll carry from frame to frame. The Env text scrolls by env_scroll. The row builders
 * capability_row and run_row are exported as well as used here.
 */
#include "workers_ui/ui/worker_detail.h"

#include <fmt/format.h>

#include <string>
#include <variant>

#include "text/ascii.h"
#include "workers_ui/app/filters.h"
#include "workers_ui/app/selection.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "tui/tabs.h"
#include "workers_ui/ui/elements.h"

namespace brv::workers_ui::ui {
namespace {

// Shown in the bottom line of the screen's block through key_hints_line.
const std::vector<KeyHint> kDetailHints = {
    {"\u2190\u2192", "switch tabs"}, {"\u2191\u2193", "navigate"}, {"enter", "select"}, {"r", "refresh"},
    {"esc", "back to list"},         {"?", "help"},                {"q", "quit"},
};

// One row in the middle of `area` (its row at half the height), centred.
void draw_middle_line(tui::Frame& frame, tui::Rect area, tui::Line line) {
  // An area with no size draws nothing. Otherwise the row sits at y + height/2; for example, y 3
  // and height 9 put it on row 7.
  if (area.is_empty()) return;
  const tui::Rect row{area.x, static_cast<std::uint16_t>(area.y + area.height / 2), area.width, 1};
  frame.render_widget(tui::Paragraph(tui::Text(std::move(line))).alignment(tui::Alignment::Center), row);
}

// One line at the top left of `area`.
void draw_top_line(tui::Frame& frame, tui::Rect area, tui::Line line) { frame.render_widget(tui::Paragraph(tui::Text(std::move(line))), area); }

// Unknown tags fall back to white; "sync" and "ai_connector" share blue.
tui::Color type_color(std::string_view type) {
  if (type == "sync" || type == "ai_connector") return tui::Color::Blue;
  if (type == "tool") return tui::Color::Cyan;
  if (type == "oauth") return tui::Color::Magenta;
  if (type == "action") return tui::Color::Yellow;
  if (type == "webhook") return tui::Color::Green;
  return tui::Color::White;
}

// The sync task of a capability: the same key and, for the two syncable
// kinds, the same kind.
const records::SyncTaskStatus* status_of(const records::Capability& capability,
                                         const std::vector<records::SyncTaskStatus>& statuses) {
  // The kind is set only for the two syncable tags. For any other tag, a status matches by key
  // alone, and the first match in list order wins.
  std::optional<records::CapabilityType> kind;
  if (capability.tag == "sync") kind = records::CapabilityType::Sync;
  if (capability.tag == "ai_connector") kind = records::CapabilityType::AiConnector;
  for (const auto& status : statuses) {
    if (status.capability_key != capability.key) continue;
    if (kind && status.capability_type != *kind) continue;
    return &status;
  }
  return nullptr;
}

// Null covers both "no matching task" and "statuses not loaded yet". In both cases a dim dash is
// shown.
tui::Span status_label(const records::SyncTaskStatus* status) {
  if (status == nullptr) return tui::Span(std::string(kPlaceholderDash), tui::Style().dim());
  const tui::Style bold = tui::Style().bold();
  // This is checked before the status word, so a disabled task shows PAUSED even when its status
  // is "error".
  if (status->disabled) return tui::Span("PAUSED", bold.fg(tui::Color::Yellow));
  // The shown text is upper-cased, but the comparisons below use the raw status word, so they are
  // case-sensitive. Words not listed are shown in white.
  const std::string text = text::ascii_upper(server_text(status->status));
  if (status->status == "error") return tui::Span(text, bold.fg(tui::Color::Red));
  if (status->status == "healthy") return tui::Span(text, bold.fg(tui::Color::Green));
  if (status->status == "warning") return tui::Span(text, bold.fg(tui::Color::Yellow));
  if (status->status == "initializing") return tui::Span(text, bold.fg(tui::Color::Cyan));
  if (status->status == "needs_configuration") return tui::Span(text, bold.fg(tui::Color::DarkGray));
  return tui::Span(text, bold.fg(tui::Color::White));
}

// Shown below the empty-state message and at the end of a non-empty list.
tui::Line env_hint_line() {
  return tui::Line{tui::Span("hint: ", tui::Style().fg(tui::Color::Cyan).bold()),
              tui::Span("use `brv workers env` to manage env vars", tui::Style().dim())};
}

void draw_tab_bar(tui::Frame& frame, tui::Rect area, app::DetailTab tab) {
  // The base style resets colours and dims every title. The selected style removes Dim and
  // Underlined explicitly, so that the highlighted title isn't left with modifiers carried over
  // from the base.
  const tui::Style plain = tui::Style().fg(tui::Color::Reset).bg(tui::Color::Reset).underline_color(tui::Color::Reset).dim();
  const tui::Style selected =
      tui::Style().fg(tui::Color::Black).bg(tui::Color::White).remove_modifier(tui::Modifier::Dim | tui::Modifier::Underlined).bold();
  // The tab enum is used directly as the index. Its order must therefore match the titles
  // Overview, Runs, Env.
  frame.render_widget(tui::Tabs({tui::Line("Overview"), tui::Line("Runs"), tui::Line("Env")})
                          .select(static_cast<std::size_t>(tab))
                          .style(plain)
                          .highlight_style(selected)
                          .divider(tui::Span("\u2502")),
                      area);
}

void draw_overview(tui::Frame& frame, app::WorkerDetail& detail, tui::Rect body, std::uint64_t tick) {
  const records::Worker& worker = detail.worker;
  // An updater name that is absent or empty both show "-".
  const bool has_updater = worker.updated_by_name && !worker.updated_by_name->empty();
  tui::Text lines{
      labelled_line("Worker ID", server_text(worker.worker_id)),
      labelled_line("Created", format_timestamp(server_text(worker.created_at))),
      labelled_line("Updated", format_timestamp(server_text(worker.updated_at))),
      labelled_line("Updated by", has_updater ? server_text(*worker.updated_by_name) : std::string("-")),
  };
  // Four labelled lines fill a 5-row area, leaving one blank row. The capabilities get the rest,
  // with at least 3 rows.
  const auto parts = tui::Layout::vertical({tui::Constraint::length(5), tui::Constraint::min(3)}).split(body);
  frame.render_widget(tui::Paragraph(std::move(lines)), parts[0]);

  const tui::Rect area = parts[1];
  // A failed capabilities load shows its message in red and returns before the statuses are looked
  // at.
  if (const auto* failed = std::get_if<app::LoadFailed>(&detail.capabilities)) {
    draw_top_line(frame, area, tui::Line(server_text(failed->message), tui::Style().fg(tui::Color::Red)));
    return;
  }
  const auto* capabilities = app::loaded_list(detail.capabilities);
  if (capabilities == nullptr) {
    draw_top_line(frame, area, loading_line(frame, tick, "Loading capabilities\u2026"));
    return;
  }
  if (capabilities->empty()) {
    draw_top_line(frame, area, tui::Line("No capabilities found.", tui::Style().dim()));
    return;
  }
  // The statuses may still be loading or may have failed. Either way this pointer is null, and
  // each row's STATUS cell shows a dash.
  const auto* statuses = app::loaded_list(detail.sync_statuses);
  std::vector<tui::Row> rows;
  rows.reserve(capabilities->size());
  for (const auto& capability : *capabilities) rows.push_back(capability_row(capability, statuses));
  const tui::Table table =
      styled_table(tui::Row({tui::TableCell("NAME"), tui::TableCell("TYPE"), tui::TableCell("STATUS")}), std::move(rows),
                   {tui::Constraint::min(12), tui::Constraint::length(10), tui::Constraint::length(18)});
  // Selection and offset live in detail.capability_table, so they survive redraws.
  frame.render_stateful_widget(table, area, detail.capability_table);
}

void draw_run_filter_row(tui::Frame& frame, tui::Rect area, const std::string& filter, bool editing) {
  tui::Line line{tui::Span(" / ", tui::Style().fg(tui::Color::Cyan).bold()), tui::Span(server_text(filter))};
  // While editing, a cursor block follows the text. Otherwise a dim hint on how to clear it is
  // shown.
  if (editing) {
    line.spans.emplace_back("\u2588", tui::Style().fg(tui::Color::Cyan));
  } else {
    line.spans.emplace_back("  (Esc to clear)", tui::Style().dim());
  }
  frame.render_widget(tui::Paragraph(tui::Text(std::move(line))), area);
}

void draw_runs(tui::Frame& frame, app::WorkerDetail& detail, tui::Rect body, std::uint64_t tick) {
  if (const auto* failed = std::get_if<app::LoadFailed>(&detail.runs)) {
    retry_panel(frame, body, server_text(failed->message));
    return;
  }
  const auto* runs = app::loaded_list(detail.runs);
  if (runs == nullptr) {
    draw_middle_line(frame, body, loading_line(frame, tick, "Loading runs\u2026"));
    return;
  }
  if (runs->empty()) {
    draw_middle_line(frame, body, tui::Line("No runs found.", tui::Style().dim()));
    return;
  }

  // The runs are filtered before the layout is chosen. The filter row appears whenever run_filter
  // is set, so it stays visible when nothing matches.
  const std::vector<const records::Run*> matching = app::filter_runs(runs, detail.run_filter);
  tui::Rect list = body;
  if (detail.run_filter) {
    // The last row of the body goes to the filter, and the list takes the rest.
    const auto parts = tui::Layout::vertical({tui::Constraint::min(1), tui::Constraint::length(1)}).split(body);
    list = parts[0];
    draw_run_filter_row(frame, parts[1], *detail.run_filter, detail.run_filter_editing);
  }
  if (matching.empty()) {
    // Centred in the list area only, so the filter row beneath stays intact.
    draw_middle_line(frame, list, tui::Line("No matching runs.", tui::Style().dim()));
    return;
  }
  std::vector<tui::Row> rows;
  rows.reserve(matching.size());
  for (const records::Run* run : matching) rows.push_back(run_row(*run));
  const tui::Table table = styled_table(
      tui::Row({tui::TableCell("RUN ID"), tui::TableCell("NAME"), tui::TableCell("ACTOR"), tui::TableCell("EXIT"), tui::TableCell("STARTED"),
           tui::TableCell("ENDED")}),
      std::move(rows),
      {tui::Constraint::length(20), tui::Constraint::min(12), tui::Constraint::length(24), tui::Constraint::length(6),
       tui::Constraint::length(20), tui::Constraint::length(20)});
  // Uses the run_table state kept in the detail, like the capability table.
  frame.render_stateful_widget(table, list, detail.run_table);
}

void draw_env(tui::Frame& frame, const app::WorkerDetail& detail, tui::Rect body, std::uint64_t tick) {
  if (const auto* failed = std::get_if<app::LoadFailed>(&detail.secrets)) {
    retry_panel(frame, body, server_text(failed->message));
    return;
  }
  const auto* secrets = app::loaded_list(detail.secrets);
  if (secrets == nullptr) {
    draw_middle_line(frame, body, loading_line(frame, tick, "Loading environment variables\u2026"));
    return;
  }
  if (secrets->empty()) {
    draw_middle_line(frame, body, tui::Line("No environment variables found.", tui::Style().dim()));
    // The hint two rows below the message, when the body reaches that far.
    const std::uint32_t hint_y = static_cast<std::uint32_t>(body.y) + body.height / 2 + 2;
    // For example, a body at y 2 with height 10 puts the message on row 7 and the hint on row 9,
    // which is below bottom 12 and so is drawn. With height 3, the hint row equals the bottom and
    // is skipped.
    if (body.height > 0 && hint_y < body.bottom()) {
      const tui::Rect row{body.x, static_cast<std::uint16_t>(hint_y), body.width, 1};
      frame.render_widget(tui::Paragraph(tui::Text(env_hint_line())).alignment(tui::Alignment::Center), row);
    }
    return;
  }
  const tui::Style heading = tui::Style().bold().dim();
  std::vector<tui::Line> lines;
  // Four extra lines: the heading, two blank lines and the hint.
  lines.reserve(secrets->size() + 4);
  // Keys are padded to 30 columns so that CREATED lines up. Longer keys push their date to the
  // right.
  lines.push_back(tui::Line{tui::Span(fmt::format("{:<30}", "KEY"), heading), tui::Span("CREATED", heading)});
  lines.emplace_back();
  for (const auto& secret : *secrets) {
    lines.push_back(tui::Line{tui::Span(fmt::format("{:<30}", server_text(secret.key))),
                         tui::Span(format_timestamp(server_text(secret.created_at)), tui::Style().dim())});
  }
  lines.emplace_back();
  lines.push_back(env_hint_line());
  // Scrolls by env_scroll. This function only reads it, since the detail is const here.
  frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))).scroll(detail.env_scroll), body);
}

}  // namespace

tui::Row capability_row(const records::Capability& capability, const std::vector<records::SyncTaskStatus>* statuses) {
  // Statuses that are not loaded (null) give a null status, and so a dim dash.
  const records::SyncTaskStatus* status = statuses ? status_of(capability, *statuses) : nullptr;
  return tui::Row({tui::TableCell(server_text(capability.key)),
              tui::TableCell(
                  tui::Span(text::ascii_upper(server_text(capability.tag)), tui::Style().bold().fg(type_color(capability.tag)))),
              tui::TableCell(status_label(status))});
}

tui::Row run_row(const records::Run& run) {
  // A missing actor shows an ASCII "-". A missing exit code or end time shows kPlaceholderDash
  // instead.
  const bool has_actor = run.actor_name && !run.actor_name->empty();
  const std::string dash(kPlaceholderDash);
  tui::Row row({tui::TableCell(tui::Span(server_text(run.run_id), tui::Style().dim())), tui::TableCell(server_text(run.name)),
           tui::TableCell(has_actor ? server_text(*run.actor_name) : std::string("-")),
           tui::TableCell(run.exit_code ? std::to_string(*run.exit_code) : dash),
           tui::TableCell(format_timestamp(server_text(run.started_at))),
           tui::TableCell(run.ended_at ? format_timestamp(server_text(*run.ended_at)) : dash)});
  // Exit code 0, or no code yet, keeps the default row style.
  if (run.exit_code && *run.exit_code != 0) row.style = tui::Style().fg(tui::Color::Red);
  return row;
}

void draw_worker_detail(tui::Frame& frame, app::WorkerDetail& detail, tui::Rect area, app::DetailTab tab, std::uint64_t tick) {
  // The tab bar gets two rows, and the tab body gets everything below, at least one row.
  const auto parts = tui::Layout::vertical({tui::Constraint::length(2), tui::Constraint::min(1)}).split(area);
  draw_tab_bar(frame, parts[0], tab);
  // A tab value outside the three cases draws only the bar.
  switch (tab) {
    case app::DetailTab::Overview:
      draw_overview(frame, detail, parts[1], tick);
      break;
    case app::DetailTab::Runs:
      draw_runs(frame, detail, parts[1], tick);
      break;
    case app::DetailTab::Env:
      draw_env(frame, detail, parts[1], tick);
      break;
  }
}

void draw_worker_detail_screen(tui::Frame& frame, app::TuiApp& app) {
  const app::WorkersScreen& screen = app::worker_screen(app);
  app::WorkerDetail* detail = app::selected_worker_detail(screen, app.worker_data);
  const std::string name = detail ? server_text(detail->worker.name) : std::string();
  // The block is built with an empty name when there is no detail, so the frame and key hints are
  // always drawn.
  const tui::Block block = styled_block(fmt::format("brv \u203a Workers \u203a {}", name), key_hints_line(kDetailHints));
  const tui::Rect inner = block.inner(frame.area());
  frame.render_widget(block, frame.area());
  // Returns after drawing the block if there is no detail state or no worker is selected, which
  // leaves the inside empty.
  if (detail == nullptr || !app::selected_worker_id(screen, app.worker_data)) return;
  draw_worker_detail(frame, *detail, inner, detail->tab, app.tick_count);
}

}  // namespace brv::workers_ui::ui
