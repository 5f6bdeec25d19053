/*
 * Tests of the help popup's entries for each screen and focus. Each list is the screen's own keys
 * followed by the four in kCommon. Some keys appear only when the detail state allows them:
 * trigger and pause need a matching sync status, clearing the run filter needs a run filter, and
 * loading older runs needs a next cursor or a load already under way.
 */
#include "workers_ui/app/help.h"

#include <gtest/gtest.h>

#include <utility>

#include "workers_ui/app/actions.h"
#include "unit/workers_ui/app/key_fixture.h"

namespace brv::workers_ui::app {
namespace {

using records::CapabilityType;
using testing::capability;
using testing::KeysFixture;
using testing::run;
using testing::sync_status;
using Lines = std::vector<std::pair<std::string, std::string>>;

// with_common appends these after each screen's own entries, so their order is part of every
// comparison.
const Lines kCommon = {{"L", "Activity log"}, {"Esc", "Go back"}, {"q", "Quit"}, {"?", "Show this help"}};

// The help popup that "?" opens, as key and description pairs.
Lines shown_help(KeysFixture& f) {
  // The popup is opened with a real key press, as a user would, and reset after reading. Otherwise
  // the next "?" would close the open help instead of opening it again.
  f.press('?');
  Lines out;
  for (const HelpEntry& entry : std::get<HelpPopup>(*f.app.popup).entries) {
    out.emplace_back(std::string(entry.key), std::string(entry.description));
  }
  f.app.popup.reset();
  return out;
}

Lines with_common(Lines own) {
  own.insert(own.end(), kCommon.begin(), kCommon.end());
  return own;
}

// These entries are shared by the detail-pane cases and are listed in the order the popup shows
// them.
const std::pair<std::string, std::string> kSwitch = {"←→ / h/l", "Switch tabs"};
const std::pair<std::string, std::string> kNavigate = {"↑/↓ or j/k", "Navigate / scroll"};
const std::pair<std::string, std::string> kOpen = {"Enter", "Open selected item"};
const std::pair<std::string, std::string> kViewRuns = {"v", "View runs for capability"};
const std::pair<std::string, std::string> kFocusList = {"Tab", "Focus worker list"};
const std::pair<std::string, std::string> kRefresh = {"r", "Refresh data"};

// KeysFixture starts with the list focused, so this is the list's own four keys.
TEST(HelpTest, WorkerList) {
  KeysFixture f;
  EXPECT_EQ(shown_help(f), with_common({{"↑/↓ or j/k", "Navigate workers"},
                                        {"Tab/Enter", "Focus detail pane"},
                                        {"/", "Filter workers"},
                                        {"r", "Refresh list"}}));
}

// "v" shows for any selected capability. "t" and "p" also need a loaded sync status whose key and
// type both match the selected capability, and "p" reads Pause or Resume from that status's
// disabled flag.
TEST(HelpTest, DetailOverviewListsTriggerAndPauseOnlyForAMatchingStatus) {
  KeysFixture f;
  f.screen().focus = WorkersFocus::Detail;
  f.orders().capabilities = Loaded<records::Capability>{{capability("sync", "orders")}};
  f.orders().capability_table.selected = 0;
  // Statuses not loaded: "v" but neither "t" nor "p".
  EXPECT_EQ(shown_help(f), with_common({kSwitch, kNavigate, kOpen, kViewRuns, kFocusList, kRefresh}));

  // A status with key "orders", type Sync and disabled false matches the selected capability, so
  // "p" offers Pause.
  f.orders().sync_statuses = Loaded<records::SyncTaskStatus>{{sync_status("orders", CapabilityType::Sync)}};
  EXPECT_EQ(shown_help(f), with_common({kSwitch, kNavigate, kOpen, kViewRuns, {"t", "Trigger sync capability"},
                                        {"p", "Pause sync"}, kFocusList, kRefresh}));

  // The same status with disabled true turns "p" into "Resume sync".
  f.orders().sync_statuses = Loaded<records::SyncTaskStatus>{{sync_status("orders", CapabilityType::Sync, true)}};
  EXPECT_EQ(shown_help(f), with_common({kSwitch, kNavigate, kOpen, kViewRuns, {"t", "Trigger sync capability"},
                                        {"p", "Resume sync"}, kFocusList, kRefresh}));

  // A status of the other kind does not match.
  f.orders().sync_statuses =
      Loaded<records::SyncTaskStatus>{{sync_status("orders", CapabilityType::AiConnector)}};
  // The key matches but the type does not, so neither "t" nor "p" is listed.
  EXPECT_EQ(shown_help(f), with_common({kSwitch, kNavigate, kOpen, kViewRuns, kFocusList, kRefresh}));
}

// A selected AI connector with a matching status gets "t" but never "p".
TEST(HelpTest, DetailOverviewOfAnAiConnectorHasNoPause) {
  KeysFixture f;
  f.screen().focus = WorkersFocus::Detail;
  f.orders().capabilities = Loaded<records::Capability>{{capability("ai_connector", "bot")}};
  f.orders().capability_table.selected = 0;
  f.orders().sync_statuses = Loaded<records::SyncTaskStatus>{{sync_status("bot", CapabilityType::AiConnector)}};
  EXPECT_EQ(shown_help(f), with_common({kSwitch, kNavigate, kOpen, kViewRuns, {"t", "Trigger sync capability"},
                                        kFocusList, kRefresh}));
}

// The Runs tab has no "v". "Clear run filter" appears while run_filter is set, and "Load older
// runs" appears while a next cursor exists or older runs are already loading.
TEST(HelpTest, DetailRunsTab) {
  KeysFixture f;
  f.runs_tab(2);
  EXPECT_EQ(shown_help(f), with_common({kSwitch, kNavigate, kOpen, kFocusList, kRefresh}));
  f.orders().run_filter = "run";
  f.orders().runs_next_cursor = "cur";
  EXPECT_EQ(shown_help(f), with_common({kSwitch, kNavigate, kOpen, {"Esc", "Clear run filter"},
                                        {"↓ at end", "Load older runs"}, kFocusList, kRefresh}));
  // With no cursor but loading_older_runs true, the load-older line stays. With the filter reset,
  // the Esc line goes.
  f.orders().runs_next_cursor.reset();
  f.orders().loading_older_runs = true;
  f.orders().run_filter.reset();
  EXPECT_EQ(shown_help(f), with_common({kSwitch, kNavigate, kOpen, {"↓ at end", "Load older runs"}, kFocusList,
                                        kRefresh}));
}

// With the detail pane focused but no detail state for the selected worker, only the generic
// detail keys remain.
TEST(HelpTest, DetailWithoutADetailState) {
  KeysFixture f;
  f.screen().focus = WorkersFocus::Detail;
  f.app.worker_data.details.clear();
  EXPECT_EQ(shown_help(f), with_common({kSwitch, kNavigate, kOpen, kFocusList, kRefresh}));
}

// The capability screen offers scroll and refresh. "t" and "p" appear once a matching status is
// loaded, and here the status is disabled, so "p" reads Resume.
TEST(HelpTest, CapabilityScreen) {
  KeysFixture f;
  f.orders().capabilities = Loaded<records::Capability>{{capability("sync", "orders")}};
  f.app.screens.emplace_back(CapabilityScreen{"w_1", "orders", "https://api.test", 0});
  EXPECT_EQ(shown_help(f), with_common({{"↑/↓ or j/k", "Scroll"}, {"r", "Refresh"}}));
  f.orders().sync_statuses = Loaded<records::SyncTaskStatus>{{sync_status("orders", CapabilityType::Sync, true)}};
  EXPECT_EQ(shown_help(f), with_common({{"↑/↓ or j/k", "Scroll"}, {"t", "Trigger"}, {"p", "Resume sync"},
                                        {"r", "Refresh"}}));
}

// The run logs screen offers only scrolling and copying the logs.
TEST(HelpTest, RunLogsScreen) {
  KeysFixture f;
  f.app.screens.emplace_back(RunLogsScreen{run("w_1", "r_1", "a"), "", std::nullopt, 0, true});
  EXPECT_EQ(shown_help(f), with_common({{"↑/↓ or j/k", "Scroll logs"}, {"c", "Copy logs to clipboard"}}));
}

// ShowHelp run directly replaces an open activity-log popup instead of closing it.
TEST(HelpTest, HelpReplacesAnOpenPopup) {
  KeysFixture f;
  f.app.popup = ActivityLogPopup{};
  perform_tui_action(f.app, TuiAction::ShowHelp);
  EXPECT_TRUE(std::holds_alternative<HelpPopup>(*f.app.popup));
}

}  // namespace
}  // namespace brv::workers_ui::app
