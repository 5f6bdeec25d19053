#pragma once

// Places text on the desktop clipboard: through `wl-copy` under Wayland,
// `xclip -selection clipboard` (else `xsel --clipboard --input`) under X,
// and otherwise as an OSC 52 sequence written to the terminal, which most
// terminal emulators turn into a clipboard write.
//
//   ClipboardSetup setup = {.path = env PATH, .display = env DISPLAY, .terminal_fd = 2};
//   if (auto failure = copy_to_clipboard(setup, logs)) show(failure->message());
//
// A clipboard program runs with a short time limit, so a program that hangs
// (a display that does not answer) never holds up the caller for long.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv::platform {

// Where the clipboard is reached. Every field is given by the caller, so
// tests choose the programs, the display and the terminal.
struct ClipboardSetup {
  std::optional<std::string> path;             // PATH, searched for the programs
  std::optional<std::string> wayland_display;  // WAYLAND_DISPLAY
  std::optional<std::string> display;          // DISPLAY
  int terminal_fd = -1;                        // where the OSC 52 sequence goes
  std::chrono::milliseconds time_limit{1000};  // per clipboard program
};

// Why the text did not reach the clipboard.
struct ClipboardError {
  enum class Kind {
    CannotOpen,   // the clipboard program could not be started or did not finish in time
    CannotStore,  // it refused the text, or the terminal write failed
  };
  Kind kind = Kind::CannotStore;

  // "The native clipboard is not accessible due to being held by another party."
  // or "Unknown error while interacting with the clipboard: Could not place the
  // specified text to the clipboard".
  std::string message() const;
};

// The programs tried in order for this setup, each as its argument vector:
// wl-copy when WAYLAND_DISPLAY is set and not empty, then xclip and xsel when
// DISPLAY is. Empty without PATH or without a display.
std::vector<std::vector<std::string>> clipboard_commands(const ClipboardSetup& setup);

// The OSC 52 sequence that sets the clipboard to `text`:
// ESC "]52;c;" base64(text) BEL.
std::string osc52_sequence(std::string_view text);

// Places `text` on the clipboard: the first program of clipboard_commands
// that is found on PATH gets it on its standard input; when none is found,
// the OSC 52 sequence is written to the terminal. None on success.
std::optional<ClipboardError> copy_to_clipboard(const ClipboardSetup& setup, std::string_view text);

}  // namespace brv::platform
