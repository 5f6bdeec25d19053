// The runs of `apps workflows list` and `apps workflows get`.
#include "commands/apps/workflows/workflow_views.h"
#include "commands/apps/workflows/workflows_args.h"
#include "commands/apps/workflows/workflows_fetch.h"

#include <algorithm>

#include <fmt/format.h>

#include "commands/context.h"
#include "error/cli_error.h"
#include "output/json_print.h"
#include "output/table.h"

namespace brv::commands::apps::workflows {

namespace {

// Plain output spells booleans as the words "true" and "false".
std::string plain_bool(bool value) { return value ? "true" : "false"; }

// Joins with a bare comma and no space, so {"cron","manual"} becomes "cron,manual"; an empty list
// gives the empty text.
std::string comma_joined(const std::vector<std::string>& texts) { return fmt::format("{}", fmt::join(texts, ",")); }

}  // namespace

// Fetches the app's workflow capabilities once, turns them into entries, then renders those
// entries in the chosen output mode.
Status list::run(Context& ctx, const Args& args) {
  BRV_TRY(FetchedCapabilities fetched, fetch_app_workflows(ctx, args.worker_id));
  const std::vector<completions::WorkflowEntry> workflows = workflow_entries(fetched.response.capabilities);
  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      std::vector<WorkflowListItem> items;
      for (const completions::WorkflowEntry& workflow : workflows) items.push_back(workflow_list_item(workflow));
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, items, "Failed to serialize workflows");
    }
    case output::OutputMode::Plain: {
      // One empty header for each of the five columns: key, name, trigger types, whether a manual
      // input schema exists, and disabled.
      output::Listing listing{{"", "", "", "", ""}, {}};
      for (const completions::WorkflowEntry& workflow : workflows) {
        const records::WorkflowCapabilitySummary& summary = *workflow.summary;
        listing.rows.push_back({*workflow.key, summary.name, comma_joined(summary.trigger_types),
                                plain_bool(summary.manual_input_schema.has_value()), plain_bool(summary.disabled)});
      }
      // With no workflows, plain mode writes nothing and still succeeds, so scripts reading stdout
      // see empty output.
      return workflows.empty() ? Status() : ctx.write_stdout(output::format_plain(listing));
    }
    case output::OutputMode::Table:
      break;
  }
  // Only table mode reaches this point. An empty list is reported on stderr, which keeps stdout
  // empty, and the command still succeeds.
  if (workflows.empty()) {
    (void)ctx.stderr_stream().write("No workflows found for this app.\n");
    return {};
  }
  return ctx.write_stdout(render_workflows_table(workflows));
}

Status get::run(Context& ctx, const Args& args) {
  BRV_TRY(FetchedCapabilities fetched, fetch_app_workflows(ctx, args.worker_id));
  const std::vector<completions::WorkflowEntry> workflows = workflow_entries(fetched.response.capabilities);
  // The typed key is compared exactly with each entry's key, and the first match wins.
  auto found = std::find_if(workflows.begin(), workflows.end(),
                            [&args](const completions::WorkflowEntry& workflow) {
                              return *workflow.key == args.workflow_key;
                            });
  // An unknown key is a usage error, and its hint points to the list command.
  if (found == workflows.end()) {
    return CliError::make(CliError::Kind::Usage, fmt::format("No workflow '{}' found for this app.", args.workflow_key),
                          "Run `brv apps workflows list` to see deployed workflow keys.");
  }
  const records::WorkflowCapabilitySummary& summary = *found->summary;
  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, workflow_detail(*found), "Failed to serialize workflow");
    }
    case output::OutputMode::Plain: {
      // The plain detail is a single row of four columns; unlike the list, it leaves out the
      // disabled flag.
      output::Listing listing{{"", "", "", ""},
                              {{*found->key, summary.name, comma_joined(summary.trigger_types),
                                plain_bool(summary.manual_input_schema.has_value())}}};
      return ctx.write_stdout(output::format_plain(listing));
    }
    case output::OutputMode::Table:
      break;
  }
  return ctx.write_stdout(render_workflow_detail(*found));
}

}  // namespace brv::commands::apps::workflows
