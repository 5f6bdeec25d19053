// Drives the result printers from a separate process, so tests can watch
// them on a pipe (also one whose reading end is closed) or a file:
//   json_print_demo value               a free-form object, members added b then a
//   json_print_demo record              a record, its fields in declared order
//   json_print_demo bad-record          a record whose path is not UTF-8
//   json_print_demo big                 a value of about 1 MiB
//   json_print_demo listing table|plain|json [empty]
// A failure is rendered as the program renders errors, with --verbose, and
// ends with its exit code.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "output/json_print.h"
#include "output/table.h"

namespace brv::demo {

struct Download {
  std::string worker_id;
  std::string workspace_id;
  std::filesystem::path path;
};
BRV_DECLARE_RECORD(Download);
BRV_DEFINE_RECORD(Download,
    field<&Self::worker_id>("workerId"),
    field<&Self::workspace_id>("workspaceId"),
    field<&Self::path>("path"));

namespace {

struct Upload {
  std::string id;
  std::string filename;
  std::string status;
};

std::vector<Upload> uploads(bool empty) {
  if (empty) return {};
  return {{"u-1", "report.pdf", "uploaded"}, {"u-22", "\x1b[31mred\x1b[0m\tname.txt", "pending"}};
}

Status run_listing(const commands::Context& ctx, const std::string& form, bool empty) {
  auto items = uploads(empty);
  output::StdoutLock out = ctx.lock_stdout();
  if (form == "json") {
    nlohmann::json array = nlohmann::json::array();
    for (const Upload& u : items) array.push_back({{"id", u.id}, {"filename", u.filename}, {"status", u.status}});
    return output::write_json_pretty(out, array, "Failed to serialize file uploads");
  }
  output::Listing listing{{"ID", "FILENAME", "STATUS"}, {}};
  for (const Upload& u : items) listing.rows.push_back({u.id, u.filename, u.status});
  auto mode = form == "table" ? output::OutputMode::Table : output::OutputMode::Plain;
  output::ColorStream err = ctx.stderr_stream().stream();
  return output::print_listing(out, err, mode, listing, "No file uploads found for this integration.");
}

Status run(const commands::Context& ctx, const std::vector<std::string>& args) {
  const std::string command = args.empty() ? "" : args[0];
  output::StdoutLock out = ctx.lock_stdout();
  if (command == "value") {
    nlohmann::json value = nlohmann::json::object();
    value["b"] = "second";
    value["a"] = nlohmann::json::array({1, 2.5});
    return output::write_json_pretty(out, value, "Failed to serialize whoami response");
  }
  if (command == "record" || command == "bad-record") {
    Download d{"w-1", "ws-1", command == "record" ? "/tmp/worker" : std::string("/tmp/bad\xFF")};
    return output::write_json_record(out, d, "Failed to format download result");
  }
  if (command == "big") {
    nlohmann::json value = nlohmann::json::array();
    for (int i = 0; i < 16384; ++i) value.push_back(std::string(48, 'x'));
    return output::write_json_pretty(out, value, "Failed to serialize the page get response");
  }
  if (command == "listing" && args.size() >= 2) return run_listing(ctx, args[1], args.size() > 2 && args[2] == "empty");
  return CliError::message("usage: json_print_demo value|record|bad-record|big|listing <form> [empty]");
}

}  // namespace
}  // namespace brv::demo

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // as the real program does
  std::vector<std::string> args(argv + 1, argv + argc);
  const brv::commands::ProcessHost process;
  brv::commands::Context ctx(process.host(), brv::commands::RunOptions{.verbose = true});
  brv::Status status = brv::demo::run(ctx, args);
  if (status) return 0;
  ctx.render_error(status.error());
  return brv::error::exit_code(status.error());
}
