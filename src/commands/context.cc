/*
 * Implements the run context that commands use for streams, terminal checks, output styling, HTTP
 * clients and the run's settings, all read from a Host rather than from process globals.
 * HostOutputEnv adapts the host for the output layer, and each standard-error helper builds a
 * fresh styled stream from it per call. The run context is worked out on the first call and
 * cached, so its project-file warning prints at most once per Context. project_file() forces that
 * work before returning a mutable reference. ProcessHost connects the real process environment and
 * descriptors to a Host.
 */
#include "commands/context.h"

#include "api/http_settings.h"
#include "output/error_render.h"
#include "output/color_stream.h"
#include "output/hyperlinks.h"
#include "output/server_text.h"
#include "output/status.h"

namespace brv::commands {

namespace detail {

std::optional<std::string> HostOutputEnv::var(const std::string& name) const { return host_.env.raw(name); }

bool HostOutputEnv::is_terminal(output::StdStream stream) const {
  // Standard output is held as a FILE*, so its descriptor comes from fileno; standard error is
  // held as a bare descriptor.
  const int fd = stream == output::StdStream::Out ? ::fileno(host_.stdout_file) : host_.stderr_fd;
  return host_.terminals.is_terminal(fd);
}

}  // namespace detail

Context::Context(const Host& host, RunOptions options, std::string command_path)
    : host_(host), options_(std::move(options)), command_path_(std::move(command_path)), output_env_(host) {}

bool Context::stdin_is_terminal() const { return host_.terminals.is_terminal(host_.stdin_fd); }

bool Context::stdout_is_terminal() const { return output_env_.is_terminal(output::StdStream::Out); }

bool Context::stderr_is_terminal() const { return output_env_.is_terminal(output::StdStream::Err); }

Status Context::write_stdout(std::string_view bytes) const {
  // Write and flush both happen under one lock. The flush is skipped when the write fails, and
  // either failure becomes the same write-output error.
  output::StdoutLock out = lock_stdout();
  IoStatus written = out.write(bytes);
  if (written) written = out.flush();
  if (!written) return error::write_output_error(std::move(written).error());
  return {};
}

Status Context::write_stdout_text(std::string_view text) const {
  if (stdout_is_terminal()) return write_stdout(output::sanitize_server_text_multiline(text));
  return write_stdout(text);
}

output::StyledStream Context::stderr_stream() const { return output::stderr_styled(output_env_, host_.stderr_fd); }

void Context::success(std::string_view message) const {
  output::StyledStream stream = stderr_stream();
  output::write_success_to(stream, message);
}

void Context::warning(std::string_view message) const {
  output::StyledStream stream = stderr_stream();
  output::write_warning_to(stream, message);
}

void Context::hint(std::string_view text) const {
  output::StyledStream stream = stderr_stream();
  output::write_hint_to(stream, text);
}

void Context::render_error(const CliError& error) const {
  output::StyledStream stream = stderr_stream();
  output::render_cli_error_to(stream, error, options_.verbose);
}

output::Spinner Context::spinner(std::string message) const {
  return output::start_spinner(std::move(message), output_env_, host_.stderr_fd);
}

output::PromptTerminal Context::prompt_terminal() const {
  output::PromptTerminal terminal;
  terminal.input_fd = host_.stdin_fd;
  terminal.output_fd = host_.stderr_fd;
  terminal.probe = &host_.terminals;
  // Prompts draw on standard error and follow its colour choice (NO_COLOR and the rest).
  terminal.styled = output::colors_enabled(output_env_, output::StdStream::Err);
  return terminal;
}

std::string Context::url_text(std::string_view url, bool to_stderr) const {
  return output::print_url(url, to_stderr, output_env_);
}

output::OutputMode Context::output_mode(bool json, bool plain) const {
  return output::output_mode_from_flags(json, plain, output_env_);
}

platform::BrowserOptions Context::browser_options() const {
  platform::BrowserOptions options;
  // An empty BROWSER counts as unset and leaves options.browser empty.
  if (auto browser = host_.env.raw("BROWSER"); browser && !browser->empty()) options.browser = std::move(browser);
  return options;
}

brv::api::HttpClient Context::http(std::optional<std::chrono::milliseconds> timeout) const {
  // The settings are read from the environment on every call, and every call builds a separate
  // client.
  return brv::api::make_http_client(brv::api::http_settings_from_env(host_.env), timeout);
}

brv::api::Tracer Context::tracer() const {
  // Without --verbose a default Tracer is returned, so --unsafe-verbose on its own has no effect
  // here.
  if (!options_.verbose) return brv::api::Tracer();
  return brv::api::Tracer(output::ColorStream::for_stderr(output_env_, host_.stderr_fd), options_.unsafe_verbose);
}

std::string Context::long_help(const std::vector<std::string>& path) const {
  // An unset renderer yields an empty string; calling an empty std::function would throw
  // bad_function_call.
  return options_.long_help ? options_.long_help(path) : std::string();
}

const config::RunContext& Context::run_context() {
  if (!run_context_) {
    config::RunContext context;
    context.project_file = config::ProjectFile(options_.project_file);
    context.verbose = options_.verbose;
    context.unsafe_verbose = options_.unsafe_verbose;
    // The choice takes the explicit option and the project file. When the file cannot be read, the
    // choice carries that fact, and the warning below prints only on this first call, since later
    // calls return the cached context.
    config::EnvironmentChoice choice = config::choose_environment(options_.environment, context.project_file);
    // A broken project file must not quietly send a command to production.
    if (choice.unreadable_project_file) {
      warning(config::unreadable_project_file_warning(*choice.unreadable_project_file));
    }
    context.environment = choice.environment;
    run_context_ = std::move(context);
  }
  return *run_context_;
}

config::ProjectFile& Context::project_file() {
  // This call is made only to fill run_context_, so the dereference below never meets an empty
  // optional.
  run_context();
  return run_context_->project_file;
}

// Member order matters here. env_ is declared first, so it exists before tokens_ is built from it,
// and host_ comes last because it holds references to both.
ProcessHost::ProcessHost()
    : tokens_(env_),
      host_{env_, platform::system_clock(), platform::system_terminal_probe(), tokens_, STDIN_FILENO, stdout,
            STDERR_FILENO} {}

}  // namespace brv::commands
