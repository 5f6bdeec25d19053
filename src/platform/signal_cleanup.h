#pragma once

// Paths that must not outlive the process when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT ends it: a temporary file another program opens by name, a staging
// directory. While at least one is registered, a handler for those signals
// removes every registered path (a directory with everything in it), then
// re-raises the signal with its previous disposition. A signal the process
// ignores stays ignored.

#include <signal.h>

#include <string>
#include <string_view>

namespace brv::platform {

enum class SignalCleanupKind { File, Directory };

// Registers `path` (installing the handler with the first path); returns
// the registration, or -1 when every place is taken or the path or `last`
// is too long (ENAMETOOLONG / EMFILE in errno). A directory's entry named
// `last` (none when empty) is removed after everything else in it (see
// remove_directory_tree).
int remove_on_signal(const std::string& path, SignalCleanupKind kind, std::string_view last = {});

// Withdraws a registration of remove_on_signal (taking the handler down
// with the last one). Remove the path itself first, so that no moment
// exists when a signal would leave it behind.
void keep_on_signal(int registration);

// While an object exists, SIGINT, SIGTERM, SIGHUP and SIGQUIT wait: one
// that comes meanwhile is delivered (removing the registered paths, ending
// the process) once the object goes. A step that must not be left half-done
// by them, such as the two renames that swap a copy for another, runs
// while one exists. Keep such a step short: the user's Ctrl+C waits for it.
class CleanupSignalsHeld {
public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

private:
  sigset_t previous_;  // this thread's mask before
};

}  // namespace brv::platform
