#pragma once

// Key presses and a loaded worker screen for the tests of the terminal UI's
// keys, actions and help.

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "workers_ui/app/key_handling.h"
#include "unit/workers_ui/app/app_fixture.h"

namespace brv::workers_ui::app::testing {

inline platform::Key key(platform::KeyCode code) { return platform::Key::of(code); }

// An ASCII character key, with Ctrl when asked.
inline platform::Key key(char c, bool ctrl = false) {
  platform::Key k = platform::Key::of(platform::KeyCode::Char);
  k.ch = static_cast<char32_t>(c);
  k.text = std::string(1, c);
  k.ctrl = ctrl;
  return k;
}

inline std::vector<tasks::TuiTaskKind> kinds(const std::vector<tasks::TuiTask>& queue) {
  std::vector<tasks::TuiTaskKind> out;
  for (const tasks::TuiTask& task : queue) out.push_back(tasks::tui_task_kind(task));
  return out;
}

inline records::Capability capability(std::string tag, std::string key) {
  records::Capability c;
  c.tag = std::move(tag);
  c.key = std::move(key);
  return c;
}

inline records::SyncTaskStatus sync_status(std::string key, records::CapabilityType type, bool disabled = false) {
  records::SyncTaskStatus s;
  s.capability_key = std::move(key);
  s.capability_type = type;
  s.disabled = disabled;
  return s;
}

// Three workers, "orders" (w_1) selected with its detail state created, and
// an empty task queue.
struct KeysFixture : AppFixture {
  KeysFixture() { load_workers({worker("w_1", "orders"), worker("w_2", "billing"), worker("w_3", "sword-sync")}); }

  void press(const platform::Key& k) { handle_key_event(app, k); }
  void press(char c) { press(key(c)); }
  void press(platform::KeyCode code) { press(key(code)); }
  void type(const std::string& text) {
    for (char c : text) press(c);
  }

  WorkersScreen& screen() { return worker_screen(app); }
  WorkerDetail& orders() { return detail("w_1"); }

  // The detail pane focused on the first worker, with capabilities (the
  // first selected) and their sync statuses loaded.
  void focus_detail(std::vector<records::Capability> capabilities,
                    std::vector<records::SyncTaskStatus> statuses) {
    screen().focus = WorkersFocus::Detail;
    orders().capabilities = Loaded<records::Capability>{std::move(capabilities)};
    orders().capability_table.selected = 0;
    orders().sync_statuses = Loaded<records::SyncTaskStatus>{std::move(statuses)};
  }

  // The Runs tab focused with `count` loaded runs named run-1, run-2, ...
  void runs_tab(std::size_t count) {
    screen().focus = WorkersFocus::Detail;
    std::vector<records::Run> runs;
    for (std::size_t i = 1; i <= count; ++i) {
      runs.push_back(run("w_1", "r_" + std::to_string(i), "run-" + std::to_string(i)));
    }
    orders().runs = Loaded<records::Run>{std::move(runs)};
    orders().tab = DetailTab::Runs;
    orders().run_table.selected = 0;
  }
};

}  // namespace brv::workers_ui::app::testing
