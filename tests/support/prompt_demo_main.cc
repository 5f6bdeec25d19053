// Runs one prompt on the real standard streams, for tests under a
// pseudo-terminal. Prints the outcome on standard output:
//   prompt_demo confirm <question> <y|n>              -> "answer=yes|no"
//   prompt_demo select <title> <default> <item>...    -> "chosen=<index>"
//   prompt_demo text <prompt> <default|-> <show|hide> -> "text=<answer>"
// A failed prompt prints "error=<message>|cause=<cause>|hint=<hint>|exit=<code>"
// and exits with 1. Two more modes hold the terminal in raw mode with the
// cursor hidden, print "ready" and then wait for a signal (raw-wait) or call
// exit(3) (raw-exit).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "error/cli_error.h"
#include "output/prompt.h"
#include "platform/raw_mode.h"

namespace {

int report(const brv::CliError& e) {
  std::printf("error=%s|cause=%s|hint=%s|exit=%d\n", e.message().c_str(),
              e.source() != nullptr ? e.source()->text().c_str() : "", e.hint() ? e.hint()->c_str() : "",
              brv::error::exit_code(e));
  return 1;
}

int hold_raw(bool exit_early) {
  auto raw = brv::platform::RawModeGuard::enter(STDIN_FILENO);
  if (!raw) return report(raw.error());
  brv::platform::HiddenCursorGuard hidden(STDERR_FILENO);
  std::fprintf(stderr, "ready\n");
  if (exit_early) std::exit(3);
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "confirm") {
    auto answer = brv::output::confirm(args[1], args[2] == "y");
    if (!answer) return report(answer.error());
    std::printf("answer=%s\n", *answer ? "yes" : "no");
    return 0;
  }
  if (args.size() >= 3 && args[0] == "select") {
    std::vector<std::string> items(args.begin() + 3, args.end());
    auto chosen = brv::output::select(args[1], items, std::stoul(args[2]));
    if (!chosen) return report(chosen.error());
    std::printf("chosen=%zu\n", *chosen);
    return 0;
  }
  if (args.size() == 4 && args[0] == "text") {
    brv::output::TextInput input;
    input.prompt = args[1];
    if (args[2] != "-") input.default_value = args[2];
    input.show_default = args[3] == "show";
    auto text = brv::output::input_text(input);
    if (!text) return report(text.error());
    std::printf("text=%s\n", text->c_str());
    return 0;
  }
  if (args.size() == 1 && args[0] == "raw-wait") return hold_raw(false);
  if (args.size() == 1 && args[0] == "raw-exit") return hold_raw(true);
  std::fprintf(stderr, "usage: prompt_demo confirm|select|text|raw-wait|raw-exit ...\n");
  return 2;
}
