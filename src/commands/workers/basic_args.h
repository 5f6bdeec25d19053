#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The arguments of the basic worker commands: `list`, `get`, `create`,
// `rename`, `delete`, `availability` and `tui`. Each record declares its
// arguments with its bindings; the tree's row sets its texts and aliases.
namespace brv::commands::workers {

namespace list {
struct Args {
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Credentials, client, one list request; then the workers as a pretty JSON
// array, plain lines or the table ("No workers found in this workspace." on
// standard error when there are none).
Status run(Context& ctx, const Args& args);
}  // namespace list

namespace get {
struct Args {
  std::optional<std::string> worker_id{};  // as typed; none: from the project file
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Worker ID (before anything else), credentials, client, one get request;
// then the worker as a pretty JSON object, its plain line or its details.
Status run(Context& ctx, const Args& args);
}  // namespace get

namespace create {
struct Args {
  std::optional<std::string> name{};  // as typed, unchecked
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// In order, stopping at the first error: a project file that already names
// a worker, or a place it cannot be written at, refuses (before any prompt
// or request); the workspace choice;
// the credentials, signing in on demand; the name (--name, else the
// prompt); the create request under the spinner "Creating worker..."; the
// project file rewritten whole with the run's environment, the session's
// workspace and the new worker's ID; then the worker as pretty JSON, its
// plain line, or the success line "Worker created".
Status run(Context& ctx, const Args& args);
}  // namespace create

namespace rename {
struct Args {
  std::string name{};  // the new name
  std::optional<std::string> worker_id{};
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Worker ID, credentials, client, the rename request with the name exactly
// as given; then the worker the service answered with, as pretty JSON, its
// plain line or "Worker renamed to '<name>'".
Status run(Context& ctx, const Args& args);
}  // namespace rename

// `delete` (a keyword in C++).
namespace delete_ {
struct Args {
  std::optional<std::string> worker_id{};
  bool yes = false;
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Worker ID, credentials, then (unless --yes) the question "Delete worker
// <id>?" with the default answer no, which needs an interactive terminal;
// "no" ends the command successfully without a request. Then the delete
// request and {"worker_id": …}, the ID alone, or "Worker deleted".
Status run(Context& ctx, const Args& args);
}  // namespace delete_

namespace availability {
struct Args {
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Credentials, client, one request; then one of the three forms. The values
// reported are never an error.
Status run(Context& ctx, const Args& args);
}  // namespace availability

// `tui` (hidden alias `ui`): takes no arguments.
struct Tui {
  bool operator==(const Tui&) const = default;
};

// The environment check, then tui::run (tui.h).
Status run(Context& ctx, const Tui& args);

}  // namespace brv::commands::workers
