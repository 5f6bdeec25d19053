/*
 * Builds a commands::Context over a Host whose streams are files in a TempDir, whose terminal
 * answers come from fixed options and whose environment holds only BRIVEL_HOME. Members are set up
 * in declaration order, so the directory exists before any file in it is opened, and the context
 * is built last and torn down first. Tests read captured output back from the files, and next_run
 * swaps in a fresh context over the same host.
 */
#include "support/test_context.h"

#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace brv::testing {
namespace {

// Terminal facts of the three captured streams; every other descriptor is
// no terminal.
class StreamProbe final : public platform::TerminalProbe {
public:
  struct Stream {
    int fd;
    bool terminal;
  };
  StreamProbe(Stream in, Stream out, Stream err) : in_(in), out_(out), err_(err) {}
  bool is_terminal(int fd) const override {
    for (const Stream& stream : {in_, out_, err_}) {
      if (stream.fd == fd) return stream.terminal;
    }
    return false;
  }

private:
  Stream in_, out_, err_;
};

int open_or_throw(const std::filesystem::path& path, int flags) {
  // The mode only matters when O_CREAT creates the file.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  return fd;
}

}  // namespace

TestContext::TestContext() : TestContext(Options{}) {}

// stdin is written empty before it is opened, so an early read sees end of file. terminals_ is
// filled inside host_'s initializer, which works because terminals_ is declared, and so
// constructed, earlier.
TestContext::TestContext(Options options)
    : home_(dir_.path() / "home"),
      env_(config::MapEnv{{"BRIVEL_HOME", home_.string()}}),
      saved_tokens_(env_),
      stdin_fd_((write_file(dir_.path() / "stdin", ""), open_or_throw(dir_.path() / "stdin", O_RDONLY))),
      stdout_file_(std::fopen((dir_.path() / "stdout").c_str(), "w+")),
      stderr_fd_(open_or_throw(dir_.path() / "stderr", O_WRONLY | O_CREAT | O_TRUNC)),
      host_{env_,
            clock_,
            *(terminals_ = std::make_unique<StreamProbe>(StreamProbe::Stream{stdin_fd_, options.stdin_tty},
                                                         StreamProbe::Stream{::fileno(stdout_file_), options.stdout_tty},
                                                         StreamProbe::Stream{stderr_fd_, options.stderr_tty})),
            options.saved_token_store ? static_cast<platform::CredentialStore&>(saved_tokens_)
                                      : static_cast<platform::CredentialStore&>(memory_tokens_),
            stdin_fd_,
            stdout_file_,
            stderr_fd_} {
  std::filesystem::create_directories(home_);
  context_ = std::make_unique<commands::Context>(host_, std::move(options.run), std::move(options.command_path));
}

TestContext::~TestContext() {
  // The context is destroyed before the streams it was given are closed.
  context_.reset();
  ::close(stdin_fd_);
  std::fclose(stdout_file_);
  ::close(stderr_fd_);
}

commands::Context& TestContext::next_run(commands::RunOptions run, std::string command_path) {
  context_ = std::make_unique<commands::Context>(host_, std::move(run), std::move(command_path));
  return *context_;
}

void TestContext::set_stdin(const std::string& text) {
  // The file is rewritten through its path and the read position is reset to 0, so the open
  // descriptor sees the new text from its start.
  write_file(dir_.path() / "stdin", text);
  ::lseek(stdin_fd_, 0, SEEK_SET);
}

std::string TestContext::out() const {
  // Output still in the FILE buffer is flushed first, otherwise the file would lack the latest
  // writes; standard error is a bare descriptor with nothing to flush.
  std::fflush(stdout_file_);
  return read_file(dir_.path() / "stdout");
}

std::string TestContext::err() const { return read_file(dir_.path() / "stderr"); }

}  // namespace brv::testing
