/*
 * Tells whether a private Secret Service session can be started, and runs shell scripts inside
 * one, with the daemon's state kept under a folder the test chooses.
 */
#include "support/keyring_session.h"

namespace brv::testing {

bool keyring_session_available() {
  const EnvMap env = current_environment();
  auto path = env.find("PATH");
  // Without PATH, the search falls back to /usr/bin and /bin.
  const std::string search = path != env.end() ? path->second : "/usr/bin:/bin";
  return !find_program("dbus-run-session", search).empty() && !find_program("gnome-keyring-daemon", search).empty();
}

std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    // Each single quote closes the quoted text, adds an escaped quote and reopens it, so it's
    // becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out.push_back(c);
  }
  return out + "'";
}

ProcessResult run_in_keyring_session(const std::filesystem::path& state_dir, const std::string& script, EnvMap env) {
  const std::filesystem::path runtime = state_dir / "keyring-run";
  const std::filesystem::path data = state_dir / "keyring-data";
  for (const auto& dir : {runtime, data}) {
    std::filesystem::create_directories(dir);
    // Both folders are set to owner-only access, which replaces any other permission bits an
    // existing folder had.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  }
  env["XDG_RUNTIME_DIR"] = runtime.string();
  env["XDG_DATA_HOME"] = data.string();
  if (env.find("HOME") == env.end()) env["HOME"] = state_dir.string();
  env.erase("DISPLAY");
  env.erase("DBUS_SESSION_BUS_ADDRESS");
  // If the daemon fails, the script ends with kKeyringDaemonFailed before the test's script runs,
  // so a test can tell this apart from its own exit codes.
  const std::string full = "echo -n test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 "
                           "|| exit " + std::to_string(kKeyringDaemonFailed) + "\n" + script;
  ProcessOptions options;
  options.env = std::move(env);
  options.timeout = std::chrono::milliseconds(60000);
  return run_process({"dbus-run-session", "--", "sh", "-c", full}, options);
}

}  // namespace brv::testing
