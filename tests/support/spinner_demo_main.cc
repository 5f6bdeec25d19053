// Drives the terminal-output helpers from a separate process, so tests can
// watch them on a real pseudo-terminal, a pipe or a file:
//   spinner_demo spinner finish|clear|drop|wrap
//   spinner_demo status
//   spinner_demo error [--verbose]
//   spinner_demo url <URL>
//   spinner_demo pager <BYTES>       (text of that size: numbered lines)
//   spinner_demo pager-text <TEXT>
//   spinner_demo cursor
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "commands/context.h"
#include "error/cli_error.h"
#include "output/pager.h"

namespace {

using namespace std::chrono_literals;

int run_spinner(const brv::commands::Context& ctx, const std::string& mode) {
  auto spinner = ctx.spinner(mode == "wrap" ? std::string(150, 'w') : "Extracting template files...");
  std::this_thread::sleep_for(250ms);
  spinner.set_message("Still extracting...");
  std::this_thread::sleep_for(150ms);
  if (mode == "finish") spinner.finish_with_message("Template files extracted");
  if (mode == "clear") spinner.finish_and_clear();
  if (mode == "wrap") spinner.finish_with_message("short");
  // "drop": the handle goes out of scope unfinished.
  return 0;
}

std::string numbered_text(std::size_t size) {
  std::string text;
  for (std::size_t line = 0; text.size() < size; ++line) text += "line " + std::to_string(line) + "\n";
  text.resize(size);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // as the real program does
  std::string command = argc > 1 ? argv[1] : "";
  std::string arg = argc > 2 ? argv[2] : "";
  const brv::commands::ProcessHost process;
  const brv::commands::Context ctx(process.host(), brv::commands::RunOptions{.verbose = arg == "--verbose"});
  if (command == "spinner") return run_spinner(ctx, arg);
  if (command == "status") {
    ctx.success("Logged out");
    ctx.warning("careful\nsecond part");
    ctx.hint("run it again");
    return 0;
  }
  if (command == "error") {
    auto error = brv::CliError::io_with_hint("Failed to run npm install", "Install npm\r\nor fix PATH",
                                             brv::error::ErrorSource::from_errno(2));
    ctx.render_error(error);
    return brv::error::exit_code(error);
  }
  if (command == "url") {
    std::string text = ctx.url_text(arg, true);
    auto stream = ctx.stderr_stream();
    (void)stream.write_pieces({"Open ", text, "\n"});
    // The same text once more, without a second registration.
    (void)stream.write_pieces({"Again ", text, "\n"});
    return 0;
  }
  if (command == "pager") {
    brv::output::StdoutLock out = ctx.lock_stdout();
    const brv::IoStatus shown =
        brv::output::spawn_pager(numbered_text(std::strtoull(arg.c_str(), nullptr, 10)), ctx.output_env(), out);
    std::fputs(shown ? "after pager\n" : "pager text not shown\n", stderr);
    return shown ? 0 : 1;
  }
  if (command == "pager-text") {
    brv::output::StdoutLock out = ctx.lock_stdout();
    if (brv::output::spawn_pager(arg, ctx.output_env(), out)) return 0;
    std::fputs("pager text not shown\n", stderr);
    return 1;
  }
  if (command == "cursor") {
    brv::output::show_cursor_stderr();
    return 0;
  }
  std::fputs("usage: spinner_demo spinner|status|error|url|pager|pager-text|cursor ...\n", stderr);
  return 2;
}
