/*
 * Assembles the `brv debug` report as one string, appending each section from its own builder in a
 * fixed order, and writes it to standard output in a single call. Section builders return text, so
 * a problem inside a section shows as text in the report rather than as a failure.
 */
#include "commands/debug/debug.h"

#include "commands/debug/experiments_section.h"
#include "commands/debug/file_sections.h"
#include "commands/debug/tokens_section.h"

namespace brv::commands::debug {

Status run(Context& ctx, const Args& /*args*/) {
  // The environment shown is the one resolved into the run context.
  const config::RunContext& run = ctx.run_context();
  std::string report = "## Resolved Environment\n\n**Environment:** `" +
                       std::string(config::environment_text(run.environment)) + "`\n\n";
  report += debug_config_section(ctx.env());
  report += debug_experiments_section(ctx.env());
  report += debug_tokens_section(ctx.env(), ctx.credentials());
  report += debug_workspace_cache_section(ctx.env());
  // The project file section is given the run context's project file path.
  report += debug_workers_config_section(run.project_file.path());
  // The files exactly as stored, unless a terminal would act on them.
  return ctx.write_stdout_text(report);
}

}  // namespace brv::commands::debug
