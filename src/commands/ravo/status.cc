/*
 * Fetches the workspace status with one getStatus call, then prints it and, with --check, fails
 * unless it is Ready. The print comes before the check, so a failing --check still leaves the
 * status on stdout; a failed call returns before stdout is locked, so nothing is printed.
 */
#include "commands/ravo/status.h"

#include <string>

#include "api/ravo_call.h"
#include "commands/ravo/ravo_session.h"
#include "output/json_print.h"

namespace brv::commands::ravo {

Status print_ravo_status(output::StdoutLock& out, const records::WorkspaceStatusResponse& answer,
                         output::OutputMode mode) {
  if (mode == output::OutputMode::Json) {
    return output::write_json_record(out, answer, "Failed to serialize Ravo status");
  }
  // Plain mode prints the bare status text; only table mode adds the "Status  " label.
  std::string line = mode == output::OutputMode::Table ? "Status  " : "";
  line += records::to_text(answer.status);
  line += '\n';
  IoStatus written = out.write(line);
  // Flush only after a good write, so the first failure is the one reported.
  if (written) written = out.flush();
  if (!written) return error::write_output_error(std::move(written).error());
  return {};
}

Status run_status(Context& ctx, const brv::api::ApiClient& client, const StatusArgs& args) {
  BRV_TRY(records::WorkspaceStatusResponse answer,
          brv::api::ravo_call<records::WorkspaceStatusResponse>(client, records::GetStatusOperation{},
                                                                brv::api::ravo_context::kGetStatus));
  const output::OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  output::StdoutLock out = ctx.lock_stdout();
  BRV_TRY_STATUS(print_ravo_status(out, answer, mode));
  if (args.check && answer.status != records::WorkspaceStatus::Ready) {
    return CliError::make(CliError::Kind::User,
                          "Ravo is not ready (status: " + std::string(records::to_text(answer.status)) + ").");
  }
  return {};
}

Status run(Context& ctx, const StatusArgs& args) { return run_on_ravo_client(ctx, args, &run_status); }

}  // namespace brv::commands::ravo
