#pragma once

// The one context every command runs with.
//
// Adding a command:
//   1. Its argument record and reader beside its code: `struct Args`, built
//      from the parsed command line by `*_from_matches` (see
//      commands/workers/usage_args.h).
//   2. One function `Status run(Context& ctx, const Args& args)` in the
//      command's namespace. Everything the command touches besides its
//      arguments comes from `ctx`: environment variables, terminal facts,
//      standard streams, the clock, HTTP clients (api_client_for in
//      commands/api_session.h for the internal API), the credential store and
//      the run's choices. A command reads no process globals (variables,
//      standard streams, terminal checks) itself.
//   3. One row in src/main/dispatch.cc that calls it.
//
// Tests build a context over a memory environment, captured streams and a
// fake clock (tests/support/test_context.h) and call `run` directly.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "api/http_client.h"
#include "api/trace.h"
#include "output/output_flags.h"
#include "config/credentials.h"
#include "config/env.h"
#include "config/run_context.h"
#include "error/result.h"
#include "output/output_env.h"
#include "output/output_mode.h"
#include "output/prompt.h"
#include "output/spinner.h"
#include "output/stdout_lock.h"
#include "output/styled_stream.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/terminal_probe.h"

namespace brv::commands {

// The outside world of a run, as the process entry hands it over (or a test
// builds it). Every piece outlives the contexts made from it.
struct Host {
  const config::Env& env;                    // the only reader of variables
  platform::Clock& clock;
  const platform::TerminalProbe& terminals;  // asked about the descriptors below
  platform::CredentialStore& credentials;    // the saved workspace tokens
  int stdin_fd = STDIN_FILENO;
  std::FILE* stdout_file = stdout;
  int stderr_fd = STDERR_FILENO;
};

// The long help of the command reached by `path` below the root (for
// example {"api", "ls"}), rendered from the program's command tree.
using HelpRenderer = std::function<std::string(const std::vector<std::string>& path)>;

// What the dispatch hands a run besides the host: the global options of the
// command line and access to the command tree's help.
struct RunOptions {
  std::optional<config::Environment> environment = {};     // --env or BRIVEL_ENV
  std::optional<std::filesystem::path> project_file = {};  // chosen by the dispatch
  bool verbose = false;
  bool unsafe_verbose = false;
  HelpRenderer long_help = {};                             // empty text when not set
  std::string program_name = "brv";                        // the first process argument
};

namespace detail {

// The output layer's view of a host: its variables and its streams'
// terminal facts.
class HostOutputEnv final : public output::OutputEnv {
public:
  explicit HostOutputEnv(const Host& host) : host_(host) {}
  std::optional<std::string> var(const std::string& name) const override;
  bool is_terminal(output::StdStream stream) const override;

private:
  const Host& host_;
};

}  // namespace detail

class Context {
public:
  explicit Context(const Host& host, RunOptions options = {}, std::string command_path = "brv");
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // --- the outside world ---------------------------------------------------

  const config::Env& env() const { return host_.env; }
  platform::Clock& clock() const { return host_.clock; }
  platform::CredentialStore& credentials() const { return host_.credentials; }

  // --- terminal facts --------------------------------------------------------

  bool stdin_is_terminal() const;
  bool stdout_is_terminal() const;
  bool stderr_is_terminal() const;
  // Standard input and standard error are both terminals (prompts may run).
  bool interactive() const { return stdin_is_terminal() && stderr_is_terminal(); }

  // --- standard streams ------------------------------------------------------

  // The descriptors of the three streams (for a child process or a
  // terminal layer that draws itself).
  int stdin_fd() const { return host_.stdin_fd; }
  int stdout_fd() const { return ::fileno(host_.stdout_file); }
  int stderr_fd() const { return host_.stderr_fd; }
  // Standard output, locked for one whole result.
  output::StdoutLock lock_stdout() const { return output::StdoutLock(host_.stdout_file, stdout_is_terminal()); }
  // Writes and flushes `bytes` on standard output; a failure is the I/O error
  // "Failed to write output".
  Status write_stdout(std::string_view bytes) const;
  // Text a command exists to print (logs, page Markdown, files as stored):
  // byte for byte into a pipe or a file, through the multi-line sanitiser
  // of server text on a terminal, which would act on its escape sequences.
  Status write_stdout_text(std::string_view text) const;
  // Standard error with its colour choice (and hyperlink pass-through).
  output::StyledStream stderr_stream() const;
  // The status lines of output/status.h on standard error.
  void success(std::string_view message) const;
  void warning(std::string_view message) const;
  void hint(std::string_view text) const;
  // The error as the end of a run shows it, causes only under --verbose.
  void render_error(const CliError& error) const;
  // A spinner on standard error (drawn only on a terminal).
  output::Spinner spinner(std::string message) const;
  // Where prompts read keys and draw (standard input and standard error).
  output::PromptTerminal prompt_terminal() const;
  // The text under which `url` is printed on standard error or output
  // (an OSC 8 hyperlink where supported).
  std::string url_text(std::string_view url, bool to_stderr) const;
  // Variables and terminal facts as the output layer reads them.
  const output::OutputEnv& output_env() const { return output_env_; }
  // --json wins, then --plain, else Table on a terminal and Plain elsewhere.
  output::OutputMode output_mode(bool json, bool plain) const;
  output::OutputMode output_mode(const output::OutputFlags& flags) const {
    return output_mode(flags.json, flags.plain);
  }
  // $BROWSER for opening pages.
  platform::BrowserOptions browser_options() const;

  // --- HTTP --------------------------------------------------------------------

  // A new client (its own connection pool) with the proxies and trust
  // anchors of the run's environment; `timeout` limits each request whole.
  brv::api::HttpClient http(std::optional<std::chrono::milliseconds> timeout = std::nullopt) const;
  // Traces requests on standard error under --verbose (credentials only with
  // --unsafe-verbose); traces nothing otherwise.
  brv::api::Tracer tracer() const;

  // --- the run -----------------------------------------------------------------

  // "brv workers env list": the command as typed, for messages.
  const std::string& command_path() const { return command_path_; }
  // The name the program was started under (its first process argument).
  const std::string& program_name() const { return options_.program_name; }
  // The long help of the command at `path` below the root.
  std::string long_help(const std::vector<std::string>& path) const;
  bool verbose() const { return options_.verbose; }
  bool unsafe_verbose() const { return options_.unsafe_verbose; }
  // Project file, verbosity and environment, worked out on first use: only
  // commands that ask read the project file for the environment, and a file
  // passed over is warned about once on standard error.
  const config::RunContext& run_context();
  // The run's project file (run_context().project_file) for a step that writes
  // it: what it writes is the record every later step of the run reads.
  config::ProjectFile& project_file();

private:
  const Host& host_;
  RunOptions options_;
  std::string command_path_;
  detail::HostOutputEnv output_env_;
  std::optional<config::RunContext> run_context_;
};

// The real process: its environment, clocks, terminals, standard streams and
// the token store the configuration picks.
class ProcessHost {
public:
  ProcessHost();
  ProcessHost(const ProcessHost&) = delete;
  ProcessHost& operator=(const ProcessHost&) = delete;

  const Host& host() const { return host_; }

private:
  config::ProcessEnv env_;
  config::SavedTokenStore tokens_;
  Host host_;
};

}  // namespace brv::commands
