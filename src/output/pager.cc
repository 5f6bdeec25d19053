#include "output/pager.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include <unistd.h>

#include "output/color_stream.h"
#include "output/stderr_lock.h"
#include "output/stdout_lock.h"
#include "output/unicode.h"
#include "platform/spawn.h"
#include "platform/terminal_signals.h"
#include "platform/unique_fd.h"
#include "text/utf8.h"

namespace brv::output {
namespace {

IoStatus print_directly(StdoutLock& out, std::string_view text) {
  IoStatus written = out.write(text);
  if (written) written = out.flush();
  return written;
}

}  // namespace

std::vector<std::string> pager_command(const std::optional<std::string>& pager_value) {
  if (!pager_value || !text::is_valid_utf8(*pager_value)) return {"less", "-R"};
  std::vector<std::string> command = split_whitespace(*pager_value);
  if (command.empty()) return command;
  if (command.front() == "less") {
    bool has_r = false;
    for (std::size_t i = 1; i < command.size(); ++i)
      if (command[i].find('R') != std::string::npos) has_r = true;
    if (!has_r) command.push_back("-R");
  }
  return command;
}

IoStatus spawn_pager(std::string_view text, const OutputEnv& env, StdoutLock& out) {
  std::vector<std::string> command = pager_command(env.var("PAGER"));
  if (command.empty()) return print_directly(out, text);
  platform::SpawnOptions options;
  options.argv = std::move(command);
  options.stdin_mode = platform::Stdio::Pipe;
  // The pager owns the terminal until it ends; Ctrl+C is its to handle.
  const platform::TerminalSignalsAside aside;
  aside.prepare(options);
  // Whatever stdio holds for standard output belongs before the pager's screen.
  (void)out.flush();
  platform::Spawned spawned = platform::spawn(options);
  if (!spawned.ok()) return print_directly(out, text);
  // A pager left early makes this write fail with EPIPE (SIGPIPE is ignored
  // process-wide); the rest of the text is dropped.
  (void)platform::write_all(spawned.child->stdin_fd(), text);
  (void)spawned.child->wait();
  return {};
}

void show_cursor_stderr() {
  std::lock_guard<std::mutex> lock(stderr_mutex());
  std::fflush(stderr);
  (void)platform::write_all(STDERR_FILENO, "\x1b[?25h");
}

}  // namespace brv::output
