/*
 * Sends text to the clipboard. copy_to_clipboard tries the commands of clipboard_commands in order
 * through run_clipboard_program, which gives the text on standard input under the setup's time
 * limit and discards its output. A program that is not installed passes to the next one; the first
 * one found decides the outcome, success or failure. When no listed program is found, or none is
 * listed, the text goes to the terminal as a base64 OSC 52 sequence.
 */
#include "platform/clipboard.h"

#include <cstdint>
#include <map>

#include "platform/spawn.h"
#include "platform/unique_fd.h"

namespace brv::platform {
namespace {

// Set and not empty; an empty variable counts as absent.
bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

// Standard base64 (RFC 4648 alphabet, "=" padding), as OSC 52 carries it.
std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each three bytes, rounded up: 4 bytes need 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Each full group of three bytes makes 24 bits, written as four 6-bit indexes into the alphabet.
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 | static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(n >> shift) & 0x3F]);
  }
  const std::size_t rest = bytes.size() - i;
  // One leftover byte gives two characters and "=="; two give three characters and "=".
  if (rest > 0) {
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(n >> 18) & 0x3F]);
    out.push_back(kAlphabet[(n >> 12) & 0x3F]);
    out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 0x3F] : '=');
    out.push_back('=');
  }
  return out;
}

// The outcome of handing the text to one program: done, a failure, or the
// program is not installed (the next one is tried).
struct ProgramOutcome {
  bool not_found = false;
  std::optional<ClipboardError> error;
};

ProgramOutcome run_clipboard_program(const ClipboardSetup& setup, const std::vector<std::string>& argv,
                                     std::string_view text) {
  SpawnOptions options;
  options.argv = argv;
  // The programs fork a process that keeps serving the selection; it must
  // not hold a pipe of ours open, so their output goes nowhere.
  options.stdout_mode = Stdio::Null;
  options.stderr_mode = Stdio::Null;
  options.env = environment_with({{"PATH", setup.path},
                                  {"WAYLAND_DISPLAY", setup.wayland_display},
                                  {"DISPLAY", setup.display}});
  Result<RunOutput> ran = run(std::move(options), std::string(text), setup.time_limit);
  // A failure of the run itself counts as the text not being stored.
  if (!ran) return {false, ClipboardError{ClipboardError::Kind::CannotStore}};
  if (ran->error) {
    // A program missing from PATH is not an error here: the caller moves on to the next command.
    if (ran->error->not_found()) return {true, std::nullopt};
    return {false, ClipboardError{ClipboardError::Kind::CannotOpen}};
  }
  // A program that hangs past the time limit is reported like one that could not be started.
  if (ran->timed_out) return {false, ClipboardError{ClipboardError::Kind::CannotOpen}};
  if (!ran->status.success()) return {false, ClipboardError{ClipboardError::Kind::CannotStore}};
  // Found and exited successfully: no error.
  return {};
}

}  // namespace

std::string ClipboardError::message() const {
  if (kind == Kind::CannotOpen) return "The native clipboard is not accessible due to being held by another party.";
  return "Unknown error while interacting with the clipboard: Could not place the specified text to the clipboard";
}

std::vector<std::vector<std::string>> clipboard_commands(const ClipboardSetup& setup) {
  std::vector<std::vector<std::string>> commands;
  // Without PATH no program is listed, so copy_to_clipboard goes straight to OSC 52.
  if (!present(setup.path)) return commands;
  if (present(setup.wayland_display)) commands.push_back({"wl-copy"});
  if (present(setup.display)) {
    commands.push_back({"xclip", "-selection", "clipboard"});
    commands.push_back({"xsel", "--clipboard", "--input"});
  }
  return commands;
}

std::string osc52_sequence(std::string_view text) { return "\x1b]52;c;" + base64_encode(text) + "\x07"; }

std::optional<ClipboardError> copy_to_clipboard(const ClipboardSetup& setup, std::string_view text) {
  for (const std::vector<std::string>& command : clipboard_commands(setup)) {
    ProgramOutcome outcome = run_clipboard_program(setup, command, text);
    // Success or failure, the first program found ends the loop; later programs are not tried.
    if (!outcome.not_found) return outcome.error;
  }
  // A missing terminal (negative fd) or a failed write means the text was not stored.
  if (setup.terminal_fd < 0 || !write_all(setup.terminal_fd, osc52_sequence(text)).ok()) {
    return ClipboardError{ClipboardError::Kind::CannotStore};
  }
  return std::nullopt;
}

}  // namespace brv::platform
