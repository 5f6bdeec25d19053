#include "output/pager.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "output/color_stream.h"
#include "output/stderr_lock.h"
#include "output/unicode.h"
#include "text/utf8.h"

extern char** environ;

namespace brv::output {
namespace {

void print_directly(std::string_view text) {
  std::fflush(stdout);
  (void)write_all_fd(STDOUT_FILENO, text);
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

void spawn_pager(std::string_view text, const OutputEnv& env) {
  std::vector<std::string> command = pager_command(env.var("PAGER"));
  if (command.empty()) {
    print_directly(text);
    return;
  }

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    print_directly(text);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (auto& piece : command) argv.push_back(piece.data());
  argv.push_back(nullptr);

  // Whatever stdio holds for standard output belongs before the pager's screen.
  std::fflush(stdout);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipe_fds[0]);
  if (rc != 0) {
    ::close(pipe_fds[1]);
    print_directly(text);
    return;
  }

  // A pager left early makes this write fail with EPIPE (SIGPIPE is ignored
  // process-wide); the rest of the text is dropped.
  (void)write_all_fd(pipe_fds[1], text);
  ::close(pipe_fds[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void show_cursor_stderr() {
  std::lock_guard<std::mutex> lock(stderr_mutex());
  std::fflush(stderr);
  (void)write_all_fd(STDERR_FILENO, "\x1b[?25h");
}

}  // namespace brv::output
