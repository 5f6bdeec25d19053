/*
 * Tests of the order in which handle_key_event routes a key. Ctrl+C quits before anything else. A
 * filter being typed takes keys next, even over an open popup, and an open popup takes them before
 * the current screen's key map. Other tests cover filter editing, confirmation popups that queue
 * one task on "y", scrolling the activity log, and modifier keys. Each test starts from
 * KeysFixture: three workers, the first selected, and an empty task queue.
 */
#include "workers_ui/app/key_handling.h"

#include <gtest/gtest.h>

#include "workers_ui/app/selection.h"
#include "unit/workers_ui/app/key_fixture.h"

namespace brv::workers_ui::app {
namespace {

using platform::KeyCode;
using testing::capability;
using testing::key;
using testing::kinds;
using testing::KeysFixture;
using testing::sync_status;
using Kind = tasks::TuiTaskKind;
using records::CapabilityType;

// A trigger confirmation for the "orders" Sync capability of w_1, shared by the confirmation
// tests.
ConfirmTriggerPopup trigger_popup() { return ConfirmTriggerPopup{tasks::Trigger{CapabilityType::Sync, "w_1", "orders"}}; }

// ---- Who gets the key ------------------------------------------------------

TEST(KeyHandlingTest, CtrlCQuitsWhileAFilterIsTyped) {
  // Ctrl+C quits even while "/" has opened an empty filter, and the "c" is not typed into it.
  KeysFixture f;
  f.press('/');
  f.press(key('c', /*ctrl=*/true));
  EXPECT_TRUE(f.app.should_quit);
  EXPECT_EQ(f.screen().filter, "");
}

TEST(KeyHandlingTest, CtrlCQuitsWithThePopupOpen) {
  KeysFixture f;
  f.press('?');
  ASSERT_TRUE(f.app.popup && std::holds_alternative<HelpPopup>(*f.app.popup));
  f.press(key('c', true));
  EXPECT_TRUE(f.app.should_quit);
}

TEST(KeyHandlingTest, QTypedIntoAFilterIsText) {
  // A plain "q" inside a filter is text, not a quit.
  KeysFixture f;
  f.press('/');
  f.press('q');
  EXPECT_FALSE(f.app.should_quit);
  EXPECT_EQ(f.screen().filter, "q");
  EXPECT_TRUE(f.screen().filter_editing);
}

TEST(KeyHandlingTest, AFilterBeingTypedTakesKeysBeforeAPopup) {
  // With a filter being edited and a popup open, the filter gets the key and the popup stays.
  KeysFixture f;
  f.press('/');
  f.app.popup = ErrorPopup{"boom", std::nullopt};
  f.press('x');
  EXPECT_EQ(f.screen().filter, "x");
  EXPECT_TRUE(f.app.popup.has_value());
}

TEST(KeyHandlingTest, ErrorPopupClosesOnAnyKeyAndQThenQuits) {
  // Any key closes an error popup and is otherwise dropped, except "q", which closes it and also
  // quits.
  KeysFixture f;
  f.app.popup = ErrorPopup{"boom", std::nullopt};
  f.press('j');
  EXPECT_FALSE(f.app.popup.has_value());
  EXPECT_EQ(f.screen().selected, 0u);  // the key did nothing else
  f.app.popup = ErrorPopup{"boom", std::nullopt};
  f.press('q');
  EXPECT_FALSE(f.app.popup.has_value());
  EXPECT_TRUE(f.app.should_quit);
}

TEST(KeyHandlingTest, HelpPopupClosesOnAnyKeyAndQOnlyCloses) {
  // The help popup swallows every key, "q" included, without passing it on.
  KeysFixture f;
  f.press('?');
  f.press('q');
  EXPECT_FALSE(f.app.popup.has_value());
  EXPECT_FALSE(f.app.should_quit);
  f.press('?');
  f.press(KeyCode::Down);
  EXPECT_FALSE(f.app.popup.has_value());
  EXPECT_EQ(f.screen().selected, 0u);
}

TEST(KeyHandlingTest, ConfirmationIgnoresOtherKeysAndQueuesOneTaskOnY) {
  // Only "y", "n" and Esc act on a confirmation, so capital "Y" and Enter do nothing. After it
  // closes, another "y" reaches the screen, which has no mapping for it, so the queue stays at one
  // task.
  KeysFixture f;
  f.app.popup = trigger_popup();
  for (const platform::Key& k : {key('j'), key(KeyCode::Tab), key('q'), key('Y'), key(KeyCode::Enter)}) {
    f.press(k);
    EXPECT_TRUE(f.app.popup.has_value());
  }
  EXPECT_FALSE(f.app.should_quit);
  EXPECT_EQ(f.screen().focus, WorkersFocus::List);
  EXPECT_TRUE(f.app.task_queue.empty());
  f.press('y');
  EXPECT_FALSE(f.app.popup.has_value());
  ASSERT_EQ(kinds(f.app.task_queue), std::vector<Kind>{Kind::Trigger});
  const auto& task = std::get<tasks::Trigger>(f.app.task_queue[0]);
  EXPECT_EQ(task.worker_id, "w_1");
  EXPECT_EQ(task.capability_key, "orders");
  f.press('y');  // closed: "y" is no screen key
  EXPECT_EQ(f.app.task_queue.size(), 1u);
}

TEST(KeyHandlingTest, ConfirmationClosesOnNOrEscWithoutQueuing) {
  // Each key gets its own fixture, so closing the popup with the first key cannot hide the second
  // case.
  for (const platform::Key& k : {key('n'), key(KeyCode::Esc)}) {
    KeysFixture f;
    f.app.popup = ConfirmPauseResumePopup{tasks::PauseResume{CapabilityType::Sync, true, "w_1", "orders"}};
    f.press(k);
    EXPECT_FALSE(f.app.popup.has_value());
    EXPECT_TRUE(f.app.task_queue.empty());
  }
}

TEST(KeyHandlingTest, ConfirmedPauseResumeQueuesTheHeldTask) {
  // The queued task is the one the popup held, with pause false kept as given.
  KeysFixture f;
  f.app.popup = ConfirmPauseResumePopup{tasks::PauseResume{CapabilityType::Sync, false, "w_1", "orders"}};
  f.press('y');
  ASSERT_EQ(kinds(f.app.task_queue), std::vector<Kind>{Kind::PauseResume});
  EXPECT_FALSE(std::get<tasks::PauseResume>(f.app.task_queue[0]).pause);
}

TEST(KeyHandlingTest, ActivityLogPopupMovesWithinItsEntries) {
  // With three entries the index runs from 0 to 2. Up at 0 stays at 0, and j, Down, j go 1, 2 and
  // then stay at 2. k goes back to 1, "q" is swallowed, and a second "L" closes the popup.
  KeysFixture f;
  for (int i = 0; i < 3; ++i) push_activity_entry(f.app, "Load workers", "GET", std::nullopt, 200, {});
  f.press('L');
  auto scroll = [&] { return std::get<ActivityLogPopup>(*f.app.popup).selected; };
  f.press(KeyCode::Up);
  EXPECT_EQ(scroll(), 0u);
  f.press('j');
  f.press(KeyCode::Down);
  f.press('j');
  EXPECT_EQ(scroll(), 2u);
  f.press('k');
  EXPECT_EQ(scroll(), 1u);
  f.press('q');  // ignored by the popup, and no further
  EXPECT_FALSE(f.app.should_quit);
  f.press('L');
  EXPECT_FALSE(f.app.popup.has_value());
}

TEST(KeyHandlingTest, EmptyActivityLogDoesNotMove) {
  // With no entries, Down stays at 0, and Esc closes the popup.
  KeysFixture f;
  f.press('L');
  f.press(KeyCode::Down);
  EXPECT_EQ(std::get<ActivityLogPopup>(*f.app.popup).selected, 0u);
  f.press(KeyCode::Esc);
  EXPECT_FALSE(f.app.popup.has_value());
}

// ---- Filter editor ---------------------------------------------------------

TEST(KeyHandlingTest, BackspaceLeavesTheFirstCharacterAndSelectsTheFirstMatch) {
  // The selection starts at 2. Editing the filter resets it to 0, the first row matching "o",
  // which is w_1 ("billing" has no "o").
  KeysFixture f;
  f.screen().selected = 2;
  f.press('/');
  f.type("or");
  f.press(KeyCode::Backspace);
  EXPECT_EQ(f.screen().filter, "o");
  EXPECT_EQ(f.screen().selected, 0u);
  EXPECT_EQ(selected_worker_id(f.screen(), f.app.worker_data), "w_1");
}

TEST(KeyHandlingTest, BackspaceRemovesOneWholeCharacter) {
  // The key built below carries one character whose text is two bytes. One Backspace removes both
  // bytes, and extra Backspaces on an empty filter leave it as "".
  KeysFixture f;
  f.press('/');
  platform::Key e_acute = key('x');
  e_acute.ch = U'\u00e9';
  e_acute.text = "\xc3\xa9";
  f.press('a');
  f.press(e_acute);
  EXPECT_EQ(f.screen().filter, "a\xc3\xa9");
  f.press(KeyCode::Backspace);
  EXPECT_EQ(f.screen().filter, "a");
  f.press(KeyCode::Backspace);
  f.press(KeyCode::Backspace);  // nothing left to remove
  EXPECT_EQ(f.screen().filter, "");
}

TEST(KeyHandlingTest, EnterKeepsATypedFilterAndRemovesAnEmptyOne) {
  // Enter ends editing and keeps a non-empty filter. Reopening continues at the end of "bi", two
  // Backspaces empty it, and Enter then leaves no filter at all.
  KeysFixture f;
  f.press('/');
  f.type("bi");
  f.press(KeyCode::Enter);
  EXPECT_EQ(f.screen().filter, "bi");
  EXPECT_FALSE(f.screen().filter_editing);
  f.press('/');
  f.press(KeyCode::Backspace);
  f.press(KeyCode::Backspace);
  f.press(KeyCode::Enter);
  EXPECT_FALSE(f.screen().filter.has_value());
  EXPECT_FALSE(f.screen().filter_editing);
}

TEST(KeyHandlingTest, EscWhileTypingRemovesTheFilterEvenWithEarlierText) {
  // Esc while typing drops the whole filter, including the "ord" applied before this edit began.
  KeysFixture f;
  f.screen().filter = "ord";
  f.press('/');
  f.press('e');
  f.press(KeyCode::Esc);
  EXPECT_FALSE(f.screen().filter.has_value());
  EXPECT_FALSE(f.screen().filter_editing);
}

TEST(KeyHandlingTest, SlashOnAnAppliedFilterContinuesAtItsEnd) {
  // "/" resumes at the end of the applied "sw". "swo" matches only "sword-sync", so w_3 becomes
  // selected.
  KeysFixture f;
  f.screen().filter = "sw";
  f.press('/');
  f.press('o');
  EXPECT_EQ(f.screen().filter, "swo");
  EXPECT_EQ(selected_worker_id(f.screen(), f.app.worker_data), "w_3");
}

TEST(KeyHandlingTest, CharactersWithModifiersAreTypedAndOtherKeysIgnored) {
  // Alt+x and Ctrl+a type their characters. Tab, the arrows, Delete and Home change nothing, so
  // focus stays on the list and editing continues.
  KeysFixture f;
  f.press('/');
  platform::Key alt_x = key('x');
  alt_x.alt = true;
  f.press(alt_x);
  f.press(key('a', /*ctrl=*/true));
  for (KeyCode code : {KeyCode::Tab, KeyCode::Up, KeyCode::Left, KeyCode::Delete, KeyCode::Home}) f.press(code);
  EXPECT_EQ(f.screen().filter, "xa");
  EXPECT_EQ(f.screen().focus, WorkersFocus::List);
  EXPECT_TRUE(f.screen().filter_editing);
}

TEST(KeyHandlingTest, RunFilterIsEditedOnTheRunsTab) {
  // On the Runs tab "/" edits run_filter, not the worker filter. Typing resets the run selection
  // to 0, "q" stays text, and Esc removes the filter.
  KeysFixture f;
  f.runs_tab(3);
  f.orders().run_table.selected = 2;
  f.press('/');
  ASSERT_TRUE(f.orders().run_filter_editing);
  f.type("-2");
  EXPECT_EQ(f.orders().run_filter, "-2");
  EXPECT_EQ(f.orders().run_table.selected, 0u);
  f.press('q');
  EXPECT_FALSE(f.app.should_quit);
  f.press(KeyCode::Esc);
  EXPECT_FALSE(f.orders().run_filter.has_value());
  EXPECT_FALSE(f.orders().run_filter_editing);
}

// ---- Key map ---------------------------------------------------------------

TEST(KeyHandlingTest, ScreenKeysIgnoreTheirModifiers) {
  // Ctrl+j moves down like j, and Alt+q still quits.
  KeysFixture f;
  f.press(key('j', /*ctrl=*/true));
  EXPECT_EQ(f.screen().selected, 1u);
  platform::Key alt_q = key('q');
  alt_q.alt = true;
  f.press(alt_q);
  EXPECT_TRUE(f.app.should_quit);
}

TEST(KeyHandlingTest, KeysOfOtherScreensAndUnmappedKeysAreIgnored) {
  // With the list focused, the detail keys and unmapped keys change nothing, even though a
  // capability that could be triggered is loaded.
  KeysFixture f;
  f.focus_detail({capability("sync", "orders")}, {sync_status("orders", CapabilityType::Sync)});
  f.screen().focus = WorkersFocus::List;
  for (const platform::Key& k : {key('t'), key('p'), key('v'), key('c'), key('x'), key(KeyCode::Backspace),
                                 key(KeyCode::PageDown), key(KeyCode::End)}) {
    f.press(k);
  }
  EXPECT_FALSE(f.app.popup.has_value());
  EXPECT_FALSE(f.app.status.has_value());
  EXPECT_EQ(f.orders().tab, DetailTab::Overview);
  EXPECT_EQ(f.screen().selected, 0u);
}

TEST(KeyHandlingTest, TabSwitchesFocusOnlyOnTheWorkerScreen) {
  // BackTab and Tab both toggle the focus. On a capability screen Tab does nothing: no screen is
  // popped, focus is unchanged and nothing is queued.
  KeysFixture f;
  f.press(KeyCode::BackTab);
  EXPECT_EQ(f.screen().focus, WorkersFocus::Detail);
  f.press(KeyCode::Tab);
  EXPECT_EQ(f.screen().focus, WorkersFocus::List);
  f.app.screens.emplace_back(CapabilityScreen{"w_1", "orders", "https://api.test", 0});
  f.press(KeyCode::Tab);
  EXPECT_EQ(f.app.screens.size(), 2u);
  EXPECT_EQ(f.screen().focus, WorkersFocus::List);
  EXPECT_TRUE(f.app.task_queue.empty());
}

}  // namespace
}  // namespace brv::workers_ui::app
