#include "commands/workers/custom_block/sample/convert.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <thread>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "commands/workers/custom_block/dev_shell.h"
#include "json/read_value.h"
#include "json/value_writer.h"
#include "package_manager/detection.h"
#include "platform/unique_fd.h"

namespace brv::commands::workers::custom_block::sample {

namespace {

constexpr std::string_view kSendFailure = "Failed to send the sample to the convert command";

// Feeds the converter's standard input on a thread of its own, so that a
// converter that writes while it reads never blocks on us. The text is
// written whole, then the pipe is closed. When the converter has ended with
// input still unwritten, stop() ends the feeding with an error.
class SampleFeeder {
public:
  SampleFeeder(platform::UniqueFd pipe, std::string text)
      : pipe_(std::move(pipe)), stop_(::eventfd(0, EFD_CLOEXEC)), text_(std::move(text)) {
    thread_ = std::thread([this] { feed(); });
  }
  ~SampleFeeder() { finish(); }
  SampleFeeder(const SampleFeeder&) = delete;
  SampleFeeder& operator=(const SampleFeeder&) = delete;

  // Waits for the thread: the write error, or null when everything was
  // written (or the thread ended without a result).
  error::SourcePtr finish() {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      if (stop_.valid()) (void)!::write(stop_.get(), &one, sizeof one);
      thread_.join();
    }
    return result_;
  }

private:
  void feed() {
    try {
      // A write to a pipe whose reader is gone fails with EPIPE; the signal
      // it raises stays blocked in this thread and goes with it.
      sigset_t pipe_signal;
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      result_ = write_text();
      if (pipe_.close() != 0 && !result_) result_ = error::ErrorSource::from_errno(errno);
    } catch (...) {
      result_ = nullptr;
    }
  }

  error::SourcePtr write_text() {
    const int fd = pipe_.get();
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) return error::ErrorSource::from_errno(errno);
    std::string_view pending = text_;
    while (!pending.empty()) {
      const ssize_t written = ::write(fd, pending.data(), pending.size());
      if (written > 0) {
        pending.remove_prefix(static_cast<std::size_t>(written));
        continue;
      }
      if (written < 0 && errno != EAGAIN && errno != EINTR) return error::ErrorSource::from_errno(errno);
      struct pollfd fds[2] = {{fd, POLLOUT, 0}, {stop_.get(), POLLIN, 0}};
      const int ready = ::poll(fds, stop_.valid() ? 2 : 1, -1);
      if (ready < 0 && errno != EINTR) return error::ErrorSource::from_errno(errno);
      if (ready > 0 && fds[1].revents != 0 && fds[0].revents == 0) {
        return error::ErrorSource::make("the convert command ended before it read the whole sample");
      }
    }
    return nullptr;
  }

  platform::UniqueFd pipe_;
  platform::UniqueFd stop_;
  std::string text_;
  error::SourcePtr result_;
  std::thread thread_;
};

// Reads `fd` to its end.
Result<std::string> read_to_end(int fd, const std::string& program) {
  std::string out;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      out.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      return out;
    } else if (errno != EINTR) {
      return CliError::io(fmt::format("Failed to run {}", program), error::ErrorSource::from_errno(errno));
    }
  }
}

bool has_data_source_outline(const nlohmann::json& document) {
  if (!document.is_object()) return false;
  const auto rows = document.find("rows");
  if (rows != document.end() && !rows->is_array()) return false;
  const auto schema = document.find("schema");
  return schema == document.end() || schema->is_object();
}

}  // namespace

Result<nlohmann::json> convert_sample(const nlohmann::json& sample, const std::filesystem::path& dir,
                                      const config::Env& env) {
  BRV_TRY(const package_manager::PackageManagerKind kind, package_manager::detect_package_manager_kind(dir));
  std::string text = json::to_compact_text(sample);

  DevShellLaunch launch;
  launch.program = dev_shell_program(kind);
  launch.args = convert_command_args(kind);
  launch.dir = dir;
  launch.stdin_mode = platform::Stdio::Pipe;
  launch.stdout_mode = platform::Stdio::Pipe;
  BRV_TRY(platform::Child child, start_dev_shell(launch, env));

  // The feeder owns its own descriptor of the pipe, so that closing it is
  // its business alone.
  platform::UniqueFd input(::fcntl(child.stdin_fd(), F_DUPFD_CLOEXEC, 0));
  const int dup_error = errno;
  child.close_stdin();
  if (!input.valid()) return CliError::io(std::string(kSendFailure), error::ErrorSource::from_errno(dup_error));
  SampleFeeder feeder(std::move(input), std::move(text));

  BRV_TRY(const std::string output, read_to_end(child.stdout_fd(), launch.program));
  Result<platform::ExitStatus> status = child.wait();
  if (!status) return CliError::io(fmt::format("Failed to run {}", launch.program), status.error().source_ptr());
  if (error::SourcePtr failed = feeder.finish()) return CliError::io(std::string(kSendFailure), std::move(failed));
  BRV_TRY_STATUS(hand_on_exit_status(*status));

  json::ReadResult<nlohmann::json> document = json::parse_value(output, json::Input::Bytes);
  if (!document) return CliError::json("Failed to parse the convert command output", document.error().to_source());
  if (!has_data_source_outline(*document)) {
    return error::user_error_with_hint(
        "The convert command returned an unexpected data source document.",
        "Update @duzidave/ruzuvu-zideri-ved-eduzu and retry; re-run with --verbose to inspect the output.");
  }
  return std::move(*document);
}

}  // namespace brv::commands::workers::custom_block::sample
