// `brv workers runs list` and `brv workers runs logs`: one page of a
// worker's runs, and the log text of one run. Each makes one request.

#include "commands/workers/runs_args.h"

#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/runs/runs_table.h"
#include "config/env.h"
#include "ids/id_args.h"
#include "output/color_stream.h"
#include "output/json_print.h"
#include "output/server_text.h"

namespace brv::commands::workers::runs {

Status list::run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  std::optional<std::string_view> cursor;
  if (args.pagination.cursor) cursor = *args.pagination.cursor;
  BRV_TRY(records::ListRunsResponse response, api::list_runs(client, worker_id, args.pagination.page_size, cursor));

  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response, "Failed to serialize runs");
  }
  output::StyledStream err = ctx.stderr_stream();
  if (response.runs.empty()) {
    if (mode == output::OutputMode::Table) (void)err.write("No runs found for this worker.\n");
    return {};
  }
  if (mode == output::OutputMode::Plain) {
    BRV_TRY_STATUS(ctx.write_stdout(runs_plain(response.runs)));
  } else {
    const bool color = output::colors_enabled(ctx.output_env(), output::StdStream::Out);
    BRV_TRY_STATUS(ctx.write_stdout(runs_table(response.runs, color)));
  }
  if (response.next_cursor) {
    (void)err.write(fmt::format("\nMore runs available. Use --cursor {} to continue.\n",
                                output::sanitize_server_text(*response.next_cursor)));
  }
  return {};
}

Status logs::run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY_STATUS(ids::check_run_id_arg(args.run_id));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    BRV_TRY(records::GetRunLogsResponse response, api::get_run_logs(client, worker_id, args.run_id));
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response, "Failed to serialize run logs");
  }
  // The whole answer is checked first; the log is decoded as it is written.
  BRV_TRY(api::RunLogText log,
          api::get_run_logs_text(client, worker_id, args.run_id, config::temp_directory(ctx.env())));
  // The log is data: written byte for byte into a pipe or a file, but made
  // safe first when a terminal would act on its escape sequences. Standard
  // output is looked at once, and held for the whole log.
  output::StdoutLock out = ctx.lock_stdout();
  const bool terminal = out.terminal();
  const auto write = [&](std::string_view bytes) -> Status {
    if (IoStatus written = out.write(bytes); !written) return error::write_output_error(std::move(written).error());
    return {};
  };
  std::string on_terminal;
  BRV_TRY_STATUS(log.for_each_piece([&](std::string_view piece) -> Status {
    if (!terminal) return write(piece);
    on_terminal.append(piece);
    return {};
  }));
  if (terminal) BRV_TRY_STATUS(write(output::sanitize_server_text_multiline(on_terminal)));
  if (IoStatus flushed = out.flush(); !flushed) return error::write_output_error(std::move(flushed).error());
  return {};
}

}  // namespace brv::commands::workers::runs
