#pragma once

#include <filesystem>
#include <string>

#include "support/process.h"

namespace brv::testing {

// True when dbus-run-session and gnome-keyring-daemon are on the test's PATH.
bool keyring_session_available();

// Exit code of a session script whose keyring daemon did not start.
inline constexpr int kKeyringDaemonFailed = 90;

// Runs the shell `script` inside a private D-Bus session (dbus-run-session)
// after starting an unlocked gnome-keyring-daemon with the secrets
// component, so libsecret talks to a real Secret Service that no other test
// shares. `env` is the scripts's environment; the daemon's files and
// sockets go under `state_dir` (XDG_RUNTIME_DIR, XDG_DATA_HOME), and
// DISPLAY and any outer session bus are removed.
ProcessResult run_in_keyring_session(const std::filesystem::path& state_dir, const std::string& script, EnvMap env);

// `s` quoted for a POSIX shell.
std::string shell_quote(const std::string& s);

}  // namespace brv::testing
