/*
 * Tests the capability detail screen: breadcrumb, confirmation questions, the loading state, field
 * rows, colours by kind and status, key hints, per-kind sections, and wrapping with scroll. The
 * fixture loads worker "w_1" and pushes a CapabilityScreen for key "orders". Each test then sets
 * that worker's capabilities, sync statuses, runs or OAuth tokens and draws the whole screen into
 * a buffer. Rows are read back with inside by row number, and the hints come from the bottom
 * border row.
 */
#include "workers_ui/ui/capability_screen.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "unit/workers_ui/app/app_fixture.h"
#include "unit/workers_ui/ui/screen_fixture.h"

namespace brv::workers_ui::ui {
namespace {

using app::testing::AppFixture;
using app::testing::run;
using app::testing::worker;
using testing::column_of;
using testing::draw_into;
using testing::inside;

// A capability with only tag and key set; state stays default.
records::Capability capability(std::string tag, std::string key) {
  records::Capability c;
  c.tag = std::move(tag);
  c.key = std::move(key);
  return c;
}

// One sync status row for a capability key and type; `disabled` models a paused sync.
records::SyncTaskStatus sync_status(std::string key, records::CapabilityType type, std::string word,
                                    bool disabled = false) {
  records::SyncTaskStatus s;
  s.capability_key = std::move(key);
  s.capability_type = type;
  s.status = std::move(word);
  s.disabled = disabled;
  return s;
}

// One worker with its detail state; a capability screen of `key` on top.
struct CapabilityScreenTest : ::testing::Test {
  AppFixture f;
  // The capability screen is pushed last, so screen() below reads it from the back of the stack.
  CapabilityScreenTest() {
    f.load_workers({worker("w_1", "orders-worker")});
    f.app.screens.emplace_back(app::CapabilityScreen{"w_1", "orders", "https://api.test", 0});
  }
  app::WorkerDetail& detail() { return f.detail("w_1"); }
  // Each call replaces the list with a fresh loaded state, so looped cases don't accumulate.
  void capabilities(std::vector<records::Capability> list) {
    detail().capabilities = app::Loaded<records::Capability>{std::move(list)};
  }
  void statuses(std::vector<records::SyncTaskStatus> list) {
    detail().sync_statuses = app::Loaded<records::SyncTaskStatus>{std::move(list)};
  }
  app::CapabilityScreen& screen() { return std::get<app::CapabilityScreen>(f.app.screens.back()); }
  tui::Buffer draw(std::uint16_t width = 100, std::uint16_t height = 30) {
    return draw_into(width, height, [this](tui::Frame& frame) { draw_capability_screen(frame, f.app); });
  }
  // The hint line in the bottom border, without the border after it.
  std::string hints(const tui::Buffer& buf) {
    // The hints sit in the bottom border row. The trailing border glyphs are removed by their byte
    // length because each is multibyte.
    std::string text = inside(buf, static_cast<std::uint16_t>(buf.area().height - 1));
    while (text.ends_with("\u2500")) text.resize(text.size() - std::string("\u2500").size());
    return text;
  }
};

// These four hints follow the kind-specific ones in every loaded case.
const std::string kFixedHints = "r refresh \u00b7 esc back \u00b7 ? help \u00b7 q quit";

TEST_F(CapabilityScreenTest, Breadcrumb) {
  AppFixture only;
  // With no screen pushed, the breadcrumb is only the root. Each pushed screen adds its capability
  // key or run id after a separator.
  EXPECT_EQ(screen_breadcrumb(only.app), "Workers");
  EXPECT_EQ(screen_breadcrumb(f.app), "Workers \u203a orders");
  f.app.screens.emplace_back(app::RunLogsScreen{run("w_1", "r1", "orders"), "", std::nullopt, 0, false});
  EXPECT_EQ(screen_breadcrumb(f.app), "Workers \u203a orders \u203a r1");
}

TEST(ConfirmationQuestionTest, NamesTheKindAndKey) {
  using T = records::CapabilityType;
  const std::vector<std::pair<app::Popup, std::string>> cases = {
      {app::ConfirmTriggerPopup{{T::Sync, "w", "orders"}}, "Trigger sync \"orders\"?"},
      {app::ConfirmTriggerPopup{{T::AiConnector, "w", "docs"}}, "Trigger ai_connector \"docs\"?"},
      {app::ConfirmPauseResumePopup{{T::Sync, true, "w", "orders"}}, "Pause sync \"orders\"?"},
      {app::ConfirmPauseResumePopup{{T::AiConnector, false, "w", "docs"}}, "Resume ai_connector \"docs\"?"},
  };
  // A popup that is not a confirmation has no question.
  for (const auto& [popup, question] : cases) EXPECT_EQ(confirmation_question(popup), question);
  EXPECT_EQ(confirmation_question(app::Popup(app::HelpPopup{})), std::nullopt);
}

TEST_F(CapabilityScreenTest, LoadingUntilTheKeyIsLoaded) {
  // The bottom border of a 40-wide box: two corners around 38 horizontal pieces.
  const std::string bottom = "\u2570" + [] {
    std::string s;
    for (int i = 0; i < 38; ++i) s += "\u2500";
    return s;
  }() + "\u256f";
  auto expect_loading = [&](const char* name) {
    const tui::Buffer buf = draw(40, 6);
    EXPECT_EQ(buf.row_text(0).substr(0, std::string("\u256d Workers \u203a orders ").size()),
              "\u256d Workers \u203a orders ")
        << name;
    EXPECT_EQ(inside(buf, 1), "Loading\u2026") << name;
    EXPECT_EQ(buf.at(1, 1).modifier, tui::Modifier::Dim) << name;
    EXPECT_EQ(buf.row_text(5), bottom) << name;  // no hint line
  };
  // There are four ways to stay in loading: nothing loaded, a failed load, the key missing from
  // the loaded list, and no detail state for the worker. Each keeps the breadcrumb title and a dim
  // "Loading…", with no hint text in the border.
  expect_loading("capabilities not loaded");
  detail().capabilities = app::LoadFailed{"Failed to load capabilities: boom"};
  expect_loading("capabilities failed");
  capabilities({capability("sync", "billing")});
  expect_loading("key no longer in the list");
  f.app.worker_data.details.clear();
  expect_loading("no detail state");
}

TEST_F(CapabilityScreenTest, PausedSyncCapability) {
  capabilities({capability("sync", "orders")});
  // Statuses match on type as well as key. The AiConnector "error" row is ignored for a sync, and
  // the disabled Sync row shows PAUSED instead of its "healthy" word.
  statuses({sync_status("orders", records::CapabilityType::AiConnector, "error"),
            sync_status("orders", records::CapabilityType::Sync, "healthy", true)});
  const tui::Buffer buf = draw();
  EXPECT_EQ(inside(buf, 1), "  Name     orders");
  EXPECT_EQ(inside(buf, 2), "  Type     SYNC");
  EXPECT_EQ(inside(buf, 3), "  Status   PAUSED");
  // Values start at column 12: the border cell plus the 11-character "  Status   " prefix.
  const tui::Cell& paused = buf.at(12, 3);
  EXPECT_EQ(paused.fg, tui::Color::Yellow);
  EXPECT_EQ(paused.modifier, tui::Modifier::Bold);
  EXPECT_EQ(buf.at(3, 1).fg, tui::Color::Cyan);  // the label
  EXPECT_EQ(buf.at(12, 2).fg, tui::Color::Blue);
  // A paused sync offers resume rather than pause.
  EXPECT_EQ(hints(buf).substr(0, hints(buf).find(" \u00b7 r refresh")),
            " \u2191\u2193 scroll \u00b7 t trigger \u00b7 p resume sync");
  EXPECT_NE(hints(buf).find(kFixedHints), std::string::npos);
  // The section starts below the divider, indented by two columns.
  EXPECT_EQ(inside(buf, 4), "  " + [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "\u2500";
    return s;
  }());
  EXPECT_EQ(inside(buf, 5), "  Database:        not created");
  EXPECT_EQ(inside(buf, 7), "  Health");
}

TEST_F(CapabilityScreenTest, KeyHintsByKind) {
  using T = records::CapabilityType;
  struct Case {
    const char* name;
    records::Capability capability;
    std::vector<records::SyncTaskStatus> statuses;
    std::string hints;  // before the fixed four
    std::optional<std::string> status_row;
  };
  // A sync with its own status offers trigger and pause. A sync whose only status has another type
  // gets no status row and only scroll. An ai_connector offers trigger, and a tool only scroll. A
  // tool takes a status by key alone, whatever its type.
  const std::vector<Case> cases = {
      {"running sync", capability("sync", "orders"), {sync_status("orders", T::Sync, "healthy")},
       " \u2191\u2193 scroll \u00b7 t trigger \u00b7 p pause sync", "  Status   HEALTHY"},
      {"sync without a status", capability("sync", "orders"), {sync_status("orders", T::AiConnector, "healthy")},
       " \u2191\u2193 scroll", std::nullopt},
      {"ai connector", capability("ai_connector", "orders"), {sync_status("orders", T::AiConnector, "warning")},
       " \u2191\u2193 scroll \u00b7 t trigger", "  Status   WARNING"},
      {"tool", capability("tool", "orders"), {}, " \u2191\u2193 scroll", std::nullopt},
      {"tool matched by key alone", capability("tool", "orders"), {sync_status("orders", T::AiConnector, "stopped")},
       " \u2191\u2193 scroll", "  Status   STOPPED"},
  };
  for (const auto& c : cases) {
    capabilities({c.capability});
    statuses(c.statuses);
    const tui::Buffer buf = draw();
    // The hint text opens with a space and ends with one before the border.
    EXPECT_EQ(hints(buf), c.hints + " \u00b7 " + kFixedHints + " ") << c.name;
    if (c.status_row) {
      EXPECT_EQ(inside(buf, 3), *c.status_row) << c.name;
    } else {
      EXPECT_EQ(inside(buf, 3).find("Status"), std::string::npos) << c.name;
    }
  }
}

TEST_F(CapabilityScreenTest, KindAndStatusColours) {
  using T = records::CapabilityType;
  const std::vector<std::tuple<std::string, std::string, tui::Color>> kinds = {
      {"sync", "SYNC", tui::Color::Blue},       {"ai_connector", "AI_CONNECTOR", tui::Color::Blue},
      {"tool", "TOOL", tui::Color::Cyan},       {"action", "ACTION", tui::Color::Yellow},
      {"oauth", "OAUTH", tui::Color::Magenta},  {"webhook", "WEBHOOK", tui::Color::Green},
      {"custom_block", "CUSTOM_BLOCK", tui::Color::White},
  };
  for (const auto& [tag, text, color] : kinds) {
    capabilities({capability(tag, "orders")});
    const tui::Buffer buf = draw();
    EXPECT_EQ(inside(buf, 2), "  Type     " + text) << tag;
    EXPECT_EQ(buf.at(12, 2).fg, color) << tag;
    EXPECT_EQ(buf.at(12, 2).modifier, tui::Modifier::Bold) << tag;
  }
  // A kind without a section of its own.
  EXPECT_EQ(inside(draw(), 4), "  No details available.");

  const std::vector<std::tuple<std::string, std::string, tui::Color>> words = {
      {"error", "ERROR", tui::Color::Red},
      {"healthy", "HEALTHY", tui::Color::Green},
      {"warning", "WARNING", tui::Color::Yellow},
      {"initializing", "INITIALIZING", tui::Color::Cyan},
      {"needs_configuration", "NEEDS_CONFIGURATION", tui::Color::DarkGray},
      {"stopped", "STOPPED", tui::Color::White},
  };
  capabilities({capability("sync", "orders")});
  for (const auto& [word, text, color] : words) {
    statuses({sync_status("orders", T::Sync, word)});
    const tui::Buffer buf = draw();
    EXPECT_EQ(inside(buf, 3), "  Status   " + text) << word;
    EXPECT_EQ(buf.at(12, 3).fg, color) << word;
  }
}

TEST_F(CapabilityScreenTest, SectionsOfEachKind) {
  // One of the two runs is counted; the run given "Orders" is left out, so the match is
  // case-sensitive.
  capabilities({capability("tool", "orders"), capability("oauth", "gh"), capability("webhook", "hook")});
  detail().runs = app::Loaded<records::Run>{{run("w_1", "r1", "nightly-orders"), run("w_1", "r2", "Orders")}};
  tui::Buffer buf = draw();
  EXPECT_EQ(inside(buf, 4), "  1 runs  (0 passed, 0 failed)");  // "Orders" is not the key
  // The section is indented two columns past the border, so it starts at column 3.
  EXPECT_EQ(column_of(buf, 4, "1 runs"), 3);

  screen().capability_key = "gh";
  // A token marked not connected shows the cross and the command to connect.
  detail().oauth_tokens = {{"gh", tasks::OauthTokenNotConnected{}}};
  buf = draw();
  EXPECT_EQ(inside(buf, 4), "  \u2717 Not connected    run `brv workers oauth start`");

  screen().capability_key = "hook";
  buf = draw();
  // A webhook with no URLs shows "unavailable".
  EXPECT_EQ(inside(buf, 4), "  URL:             unavailable");
}

TEST_F(CapabilityScreenTest, WrapsThenScrolls) {
  capabilities({capability("oauth", "gh")});
  screen().capability_key = "gh";
  const std::string word(38, 'x');
  detail().oauth_tokens = {{"gh", tasks::OauthTokenFailed{word + " tail"}}};
  // Inside width 44: the section line "  ✗ " + 38 + " tail" goes on to a second display line.
  tui::Buffer buf = draw(46, 10);
  EXPECT_EQ(inside(buf, 4), "  \u2717 " + word);
  EXPECT_EQ(inside(buf, 5), "tail");
  // Worked: scroll 4 skips four display lines, so "tail" moves from row 5 to row 1.
  screen().scroll = 4;  // counted in display lines
  buf = draw(46, 10);
  EXPECT_EQ(inside(buf, 1), "tail");
  EXPECT_EQ(inside(buf, 2), "");
  // Scroll 5 runs past the last display line and is not held back, so the whole inside is blank.
  screen().scroll = 5;
  buf = draw(46, 10);
  for (std::uint16_t y = 1; y < 9; ++y) EXPECT_EQ(inside(buf, y), "") << y;
}

}  // namespace
}  // namespace brv::workers_ui::ui
