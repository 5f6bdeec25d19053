/*
 * Runs a child on a pseudo-terminal made by forkpty, so the test can type into it, collect what it
 * writes and wait for it to end. start resolves the program on the child's own PATH and builds the
 * argument, environment and window-size data before forking, so the child only resets signals and
 * changes directory before execve. Every reader goes through read_once, which appends to output_
 * and sets eof_ once the terminal reports end of output. wait_exit and the destructor share
 * reaped_, so a child already reaped is neither killed nor waited for again.
 */
#include "support/pty_process.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/process.h"

namespace brv::testing {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::unique_ptr<PtyProcess> PtyProcess::start(const std::vector<std::string>& argv, const EnvMap& env,
                                              const std::filesystem::path& cwd, PtySize size,
                                              const std::filesystem::path& stdin_file) {
  if (argv.empty()) return nullptr;
  auto path_it = env.find("PATH");
  // The name is resolved against `env`'s PATH rather than the test's own; an empty result means no
  // fork is attempted and start returns null.
  std::string program = find_program(argv[0], path_it == env.end() ? "" : path_it->second);
  if (program.empty()) return nullptr;

  // Everything the child needs is prepared before fork: after it only
  // async-signal-safe calls run.
  CStringArray args(argv);
  CStringArray envp(to_env_strings(env));
  std::string dir = cwd.string();
  winsize ws{};
  ws.ws_row = size.rows;
  ws.ws_col = size.cols;

  int input = -1;
  if (!stdin_file.empty()) {
    // O_CLOEXEC lets this descriptor vanish at execve in the child, leaving only the copy that
    // dup2 puts on descriptor 0.
    input = ::open(stdin_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) return nullptr;
  }
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    if (input >= 0) ::close(input);
    return nullptr;
  }
  if (pid == 0) {
    // Only standard input is replaced; standard output and error stay on the terminal slave that
    // forkpty installed.
    if (input >= 0 && ::dup2(input, 0) < 0) ::_exit(127);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    // Ignored dispositions survive execve, so a test runner that ignores SIGINT or SIGPIPE would
    // otherwise make the child ignore a typed "\x03" or a broken pipe.
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGTSTP, SIGWINCH}) ::sigaction(sig, &sa, nullptr);
    // The blocked-signal mask also survives execve, so it is emptied here.
    sigset_t empty;
    sigemptyset(&empty);
    ::sigprocmask(SIG_SETMASK, &empty, nullptr);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execve(program.c_str(), args.data(), envp.data());
    ::_exit(127);
  }
  // The parent no longer needs its copy of the file. The master is then marked close-on-exec so
  // that later children of the test do not hold the terminal open, which would stop read_once from
  // ever seeing the end.
  if (input >= 0) ::close(input);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  return std::unique_ptr<PtyProcess>(new PtyProcess(pid, master));
}

PtyProcess::~PtyProcess() {
  // The retry on EINTR makes sure the killed child is actually collected and not left behind as a
  // zombie.
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) ::close(master_);
}

void PtyProcess::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Partial writes are continued from where they stopped. Any error other than EINTR or EAGAIN
    // drops the remaining bytes without reporting it.
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyProcess::resize(PtySize size) {
  winsize ws{};
  ws.ws_row = size.rows;
  ws.ws_col = size.cols;
  ::ioctl(master_, TIOCSWINSZ, &ws);
}

bool PtyProcess::read_once(std::chrono::milliseconds timeout) {
  if (eof_) return false;
  pollfd fd{master_, POLLIN, 0};
  int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
  // An interrupted poll counts as "keep reading". Other poll errors return false without setting
  // eof_.
  if (ready < 0) return errno == EINTR;
  // A timeout that brings nothing is not the end of output.
  if (ready == 0) return true;
  char buffer[8192];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // EIO: every slave descriptor is closed, the child is gone.
  eof_ = true;
  return false;
}

std::string PtyProcess::read_available(std::chrono::milliseconds timeout) {
  std::size_t before = output_.size();
  auto deadline = Clock::now() + timeout;
  while (!eof_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    std::size_t had = output_.size();
    // The first read may use the whole remaining time; after something has arrived, each further
    // step waits only 20 ms. For example, with a 100 ms timeout, chunks arriving at 30 ms and 40
    // ms, and then a silent step, the call returns at about 60 ms.
    if (!read_once(output_.size() > before ? std::chrono::milliseconds(20) : left)) break;
    if (output_.size() > before && output_.size() == had) break;
  }
  return output_.substr(before);
}

bool PtyProcess::wait_for(std::string_view needle, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (output_.find(needle) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || eof_) return false;
    if (!read_once(left)) return output_.find(needle) != std::string::npos;
  }
  return true;
}

int PtyProcess::wait_exit(std::chrono::milliseconds timeout) {
  if (reaped_) return exit_code_;
  auto deadline = Clock::now() + timeout;
  // Read until EIO; a child whose descendants keep the terminal open is
  // caught by checking its status as well.
  int status = 0;
  while (!eof_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    // Reads are capped at 50 ms so the child's status is checked between them.
    read_once(std::min(left, std::chrono::milliseconds(50)));
    // The child has exited while something else still holds the terminal open. It is reaped now,
    // and output is drained in 20 ms steps until a step adds nothing.
    if (!eof_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      exit_code_ = exit_code_of(status);
      // Collect what is still buffered in the terminal.
      while (!eof_) {
        std::size_t size = output_.size();
        read_once(std::chrono::milliseconds(20));
        if (output_.size() == size) break;
      }
      return exit_code_;
    }
  }
  // After the end of output, or once the deadline has passed, the status is polled every 2 ms. A
  // child still running at the deadline is killed and reported as -1.
  for (;;) {
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
      exit_code_ = -1;
      return -1;
    }
    ::usleep(2000);
  }
  reaped_ = true;
  exit_code_ = exit_code_of(status);
  return exit_code_;
}

}  // namespace brv::testing
