/*
 * Starts the built brv in a sandbox of temp directories in three ways: run to completion for a
 * ProcessResult, spawn in the background with its streams on /dev/null, or start on a
 * pseudo-terminal. All three build their argv through brv_command_line and their environment
 * through environment(), so launchers, overrides and PATH prefixes behave alike. Each uses
 * options.cwd when set and work/ otherwise. run_brv makes a new sandbox per call, so separate
 * calls share no sandbox.
 */
#include "support/brv_runner.h"

#include <cstdlib>

namespace brv::testing {
namespace {

// The command line that starts `brv` with `args`, through the options'
// launcher when there is one.
std::vector<std::string> brv_command_line(const std::vector<std::string>& args, const BrvRunOptions& options) {
  // The launcher's words come first, then the binary, then args: launcher {"env",
  // "--ignore-signal=CHLD"} with args {"--version"} gives env --ignore-signal=CHLD <brv>
  // --version.
  std::vector<std::string> argv = options.launcher;
  argv.push_back(brv_binary());
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

BrvSandbox::BrvSandbox() {
  std::filesystem::create_directories(home());
  std::filesystem::create_directories(brivel_home());
  std::filesystem::create_directories(work());
}

EnvMap BrvSandbox::environment(const BrvRunOptions& options) const {
  EnvMap env;
  EnvMap outer = current_environment();
  // Only these variables are copied from the test process; every other outer variable is left out.
  for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"}) {
    auto it = outer.find(name);
    if (it != outer.end()) env[name] = it->second;
  }
  // A fallback PATH for a test process that has none.
  if (env.find("PATH") == env.end()) env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
  env["HOME"] = home().string();
  env["BRIVEL_HOME"] = brivel_home().string();
  env["BRIVEL_KEYRING"] = "0";
  // The daily release check of a run on a terminal stays on this machine
  // (a closed local port) unless a test points it at its own fake host.
  env["BRIVEL_RELEASE_BASE_URL"] = "http://127.0.0.1:9";
  // Overrides come after the base values, so a test can replace HOME or the release URL. The
  // prefixes are added after that, in front of whatever PATH the overrides left: {/a, /b} over
  // /usr/bin gives /a:/b:/usr/bin.
  env = apply_overrides(std::move(env), options.env);
  if (!options.path_prepend.empty()) {
    std::string prefix;
    for (const auto& dir : options.path_prepend) prefix += dir.string() + ":";
    env["PATH"] = prefix + env["PATH"];
  }
  return env;
}

ProcessResult BrvSandbox::run(const std::vector<std::string>& args, const BrvRunOptions& options) const {
  const std::vector<std::string> argv = brv_command_line(args, options);
  ProcessOptions process;
  process.env = environment(options);
  process.cwd = options.cwd.empty() ? work() : options.cwd;
  process.stdin_text = options.stdin_text;
  process.stdin_file = options.stdin_file;
  process.timeout = options.timeout;
  return run_process(argv, process);
}

platform::Spawned BrvSandbox::spawn(const std::vector<std::string>& args, const BrvRunOptions& options) const {
  platform::SpawnOptions spawn;
  spawn.argv = brv_command_line(args, options);
  spawn.cwd = options.cwd.empty() ? work() : options.cwd;
  spawn.env = to_env_strings(environment(options));
  spawn.stdin_mode = platform::Stdio::Null;
  spawn.stdout_mode = platform::Stdio::Null;
  spawn.stderr_mode = platform::Stdio::Null;
  return platform::spawn(spawn);
}

std::unique_ptr<PtyProcess> BrvSandbox::start_pty(const std::vector<std::string>& args,
                                                  const BrvRunOptions& options, PtySize size) const {
  const std::vector<std::string> argv = brv_command_line(args, options);
  EnvMap env = environment(options);
  // TERM is added only when it is still unset and no override entry for TERM lacks a value, since
  // such an entry means the test wants TERM left unset.
  if (env.find("TERM") == env.end()) {
    bool removed = false;
    for (const auto& [name, value] : options.env)
      if (name == "TERM" && !value) removed = true;
    if (!removed) env["TERM"] = "xterm-256color";
  }
  return PtyProcess::start(argv, env, options.cwd.empty() ? work() : options.cwd, size, options.stdin_file);
}

ProcessResult run_brv(const std::vector<std::string>& args, const BrvRunOptions& options) {
  BrvSandbox sandbox;
  return sandbox.run(args, options);
}

// BRV_BINARY and BRV_TEST_TOOLS_DIR are preprocessor macros supplied at compile time.
std::string brv_binary() { return BRV_BINARY; }

std::string test_tool(const std::string& name) { return std::string(BRV_TEST_TOOLS_DIR) + "/" + name; }

}  // namespace brv::testing
