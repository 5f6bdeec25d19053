/*
 * Reports worker usage, either for one resolved worker or, with the all flag, for up to
 * kMaxUsageWorkers listed workers. Data is fetched first: one list request plus one usage request
 * per worker, or a single usage request. It is then rendered by output mode: JSON records,
 * tab-separated plain lines, a labelled detail block for one worker, or an aligned table for many.
 */
#include "commands/workers/usage/usage.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/worker_text.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "text/utf8.h"

namespace brv::commands::workers::usage {
namespace {

// Label column width passed to label_lines for the detail block.
constexpr std::size_t kDetailLabelWidth = 29;

// `text` filled with spaces on the right up to `width` characters.
void append_left(std::string& out, const std::string& text, std::size_t width) {
  out += text;
  // Pads by character count rather than bytes, so multi-byte UTF-8 text takes the width it shows.
  // Text at or beyond the width gets no padding.
  const std::size_t length = text::char_count(text);
  if (length < width) out.append(width - length, ' ');
}

// `text` filled with spaces on the left up to `width` characters; longer
// text is kept whole.
void append_right(std::string& out, const std::string& text, std::size_t width) {
  // Counts bytes, which equals characters for the digit-only text it right-aligns in this file.
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

Result<std::vector<records::GetWorkerUsageResponse>> fetch_all(Context& ctx, const api::ApiClient& client) {
  BRV_TRY(records::ListWorkersResponse listed, api::list_workers(client));
  // The truncation notice goes to standard error, so the data on standard output is unchanged.
  if (listed.workers.size() > kMaxUsageWorkers) {
    (void)ctx.stderr_stream().write(
        fmt::format("Showing usage for the first {} workers returned by the API.\n", kMaxUsageWorkers));
  }
  const std::size_t count = std::min(listed.workers.size(), kMaxUsageWorkers);
  std::vector<records::GetWorkerUsageResponse> usages;
  usages.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Requests run one after another, and any single usage failure aborts the whole listing.
    BRV_TRY(records::GetWorkerUsageResponse usage, api::get_worker_usage(client, listed.workers[i].worker_id));
    usages.push_back(std::move(usage));
  }
  return usages;
}

}  // namespace

std::string format_credits(double credits) {
  // Whole numbers print without decimals and others with two: 12.0 gives "12", 3.5 gives "3.50".
  if (credits - std::trunc(credits) == 0.0) return fmt::format("{:.0f}", credits);
  return fmt::format("{:.2f}", credits);
}

std::string format_megabytes(std::uint64_t bytes) {
  // Divides by 1024 squared, so 1572864 bytes gives "1.50 MB".
  return fmt::format("{:.2f} MB", static_cast<double>(bytes) * (1.0 / 1048576.0));
}

std::string usage_table(const std::vector<records::GetWorkerUsageResponse>& usages) {
  std::vector<std::string> ids;
  std::vector<std::string> names;
  // The minimum widths are the header lengths of "ID" and "NAME", so the headers always fit.
  std::size_t id_width = 2;
  std::size_t name_width = 4;
  for (const records::GetWorkerUsageResponse& usage : usages) {
    ids.push_back(output::sanitize_server_text(usage.worker.worker_id));
    names.push_back(output::sanitize_server_text(usage.worker.name));
    id_width = std::max(id_width, ids.back().size());
    name_width = std::max(name_width, names.back().size());
  }
  std::string out;
  append_left(out, "ID", id_width);
  out += "  ";
  append_left(out, "NAME", name_width);
  // The right-aligned columns use widths 12 and 10, the lengths of "EST. CREDITS" and
  // "EXECUTIONS".
  out += "  EST. CREDITS  EXECUTIONS  WINDOW\n";
  for (std::size_t i = 0; i < usages.size(); ++i) {
    const records::GetWorkerUsageResponse& usage = usages[i];
    append_left(out, ids[i], id_width);
    out += "  ";
    append_left(out, names[i], name_width);
    out += "  ";
    append_right(out, format_credits(usage.usage.credits), 12);
    out += "  ";
    append_right(out, std::to_string(usage.usage.sandbox_count), 10);
    out += "  ";
    // The window column comes last and is unpadded: 30 days prints as "30d".
    out += std::to_string(usage.days);
    out += "d\n";
  }
  return out;
}

std::string usage_details(const records::GetWorkerUsageResponse& usage) {
  const records::WorkerUsageSummary& summary = usage.usage;
  return label_lines(
      {{"ID", usage.worker.worker_id},
       {"Name", usage.worker.name},
       {"Space ID", usage.worker.space_id},
       {"Window", fmt::format("Last {} days", usage.days)},
       {"Estimated preview credits", format_credits(summary.credits)},
       {"Executions", std::to_string(summary.sandbox_count)},
       {"Active CPU duration", fmt::format("{} ms", summary.active_cpu_duration_ms)},
       {"Wall duration", fmt::format("{} ms", summary.duration_ms)},
       {"Network transfer", fmt::format("{} in / {} out", format_megabytes(summary.network_ingress_bytes),
                                        format_megabytes(summary.network_egress_bytes))}},
      kDetailLabelWidth);
}

std::string usage_line(const records::GetWorkerUsageResponse& usage) {
  // Field order for plain lines: ID, name, space ID, credits, executions, days.
  return tab_line({usage.worker.worker_id, usage.worker.name, usage.worker.space_id,
                   format_credits(usage.usage.credits), std::to_string(usage.usage.sandbox_count),
                   std::to_string(usage.days)});
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  std::vector<records::GetWorkerUsageResponse> usages;
  // The single-worker path resolves the worker from the flag, while the all path needs no worker
  // ID.
  if (args.all) {
    BRV_TRY(usages, fetch_all(ctx, client));
  } else {
    BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
    BRV_TRY(records::GetWorkerUsageResponse usage, api::get_worker_usage(client, worker_id));
    usages.push_back(std::move(usage));
  }

  const output::OutputMode mode = ctx.output_mode(args.output);
  constexpr std::string_view kSerializeFailed = "Failed to serialize worker usage";
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    // With the all flag the JSON is an array, empty when there are no workers; otherwise it is the
    // single object.
    if (args.all) return output::write_json_record(out, usages, kSerializeFailed);
    return output::write_json_record(out, usages.front(), kSerializeFailed);
  }
  std::string text;
  if (mode == output::OutputMode::Plain) {
    // Plain mode writes one line per worker; with no workers it writes nothing and prints no
    // message.
    for (const records::GetWorkerUsageResponse& usage : usages) text += usage_line(usage);
  } else if (!args.all) {
    text = usage_details(usages.front());
  } else if (usages.empty()) {
    (void)ctx.stderr_stream().write("No workers found in this workspace.\n");
  } else {
    text = usage_table(usages);
  }
  // Empty text means nothing is written to standard output.
  return text.empty() ? Status() : ctx.write_stdout(text);
}

}  // namespace brv::commands::workers::usage
