/*
 * Opens a URL with the first opener that works. open_browser accepts only http and https URLs,
 * splits `options.browser` at colons into commands, drops those that yield no argument vector, and
 * falls back to "xdg-open" when none remain. Each command is turned into an argument vector by
 * command_argv and run by try_opener until one succeeds; the failures of the others are joined
 * into the error's cause. try_opener counts an opener still running after `settle_time` as a
 * success and leaves it running.
 */
#include "platform/browser.h"

#include <thread>

#include "platform/spawn.h"
#include "text/ascii.h"

namespace brv::platform {
namespace {

using error::ErrorSource;

CliError browser_error(std::string cause) {
  return CliError::io("Failed to open browser", ErrorSource::make(std::move(cause)));
}

// Empty parts are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty string.
// open_browser drops such blank commands because their argument vector is empty.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Splits at spaces and tabs, with no quoting. "chromium %s" gives {"chromium", url}; "firefox
// --new-window" has no "%s", so the URL is appended: {"firefox", "--new-window", url}. A blank
// command gives an empty vector and no URL is added.
std::vector<std::string> command_argv(std::string_view command, std::string_view url) {
  std::vector<std::string> argv;
  bool substituted = false;
  std::size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < command.size() && command[i] != ' ' && command[i] != '\t') ++i;
    // Only reached when blanks run to the end of the command, so there is no further word.
    if (i == start) break;
    std::string arg(command.substr(start, i - start));
    // The next search starts after the inserted URL, so a "%s" inside the URL itself is not
    // replaced again.
    for (std::size_t at = arg.find("%s"); at != std::string::npos; at = arg.find("%s", at + url.size())) {
      arg.replace(at, 2, url);
      substituted = true;
    }
    argv.push_back(std::move(arg));
  }
  if (!argv.empty() && !substituted) argv.emplace_back(url);
  return argv;
}

// Runs one opener; an empty string on success, else why it failed.
std::string try_opener(std::vector<std::string> argv, const BrowserOptions& options) {
  SpawnOptions spawn_options;
  // The program name is copied before `argv` is moved away, for use in the failure texts.
  const std::string program = argv[0];
  spawn_options.argv = std::move(argv);
  spawn_options.env = options.env;
  spawn_options.stdin_mode = Stdio::Null;
  spawn_options.stdout_mode = Stdio::Null;
  spawn_options.stderr_mode = Stdio::Null;
  Spawned spawned = spawn(spawn_options);
  if (!spawned.ok()) return program + ": " + spawned.error->source()->text();

  // A settle_time of zero still checks the child once before treating it as still running.
  const auto deadline = std::chrono::steady_clock::now() + options.settle_time;
  for (;;) {
    auto status = spawned.child->try_wait();
    if (!status) return program + ": " + status.error().source()->text();
    if (status->has_value()) {
      const ExitStatus& exit = **status;
      if (exit.success()) return std::string();
      // A non-zero exit counts as this opener's failure, and open_browser goes on to the next
      // command.
      return program + " exited with status " + std::to_string(exit.code);
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Still running: let it run and reap it when it ends.
  std::thread([child = std::move(*spawned.child)]() mutable { (void)child.wait(); }).detach();
  return std::string();
}

}  // namespace

bool is_web_url(std::string_view url) {
  auto starts_with_ci = [&](std::string_view prefix) {
    return url.size() > prefix.size() && text::ascii_iequals(url.substr(0, prefix.size()), prefix);
  };
  return starts_with_ci("http://") || starts_with_ci("https://");
}

Status open_browser(std::string_view url, const BrowserOptions& options) {
  if (!is_web_url(url)) return browser_error("only http and https URLs are opened");
  std::vector<std::string> commands;
  // An empty $BROWSER counts as unset.
  if (options.browser && !options.browser->empty()) {
    for (auto& command : split(*options.browser, ':')) {
      if (!command_argv(command, url).empty()) commands.push_back(std::move(command));
    }
  }
  if (commands.empty()) commands.emplace_back("xdg-open");

  std::string failures;
  for (const auto& command : commands) {
    std::string failure = try_opener(command_argv(command, url), options);
    if (failure.empty()) return {};
    if (!failures.empty()) failures += "; ";
    failures += failure;
  }
  // Reached only when every command failed; the cause lists them in order, e.g. "a: <spawn error>;
  // xdg-open exited with status 4".
  return browser_error(failures);
}

}  // namespace brv::platform
