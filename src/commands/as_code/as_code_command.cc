/*
 * Runs the parsed brivel-as-code subcommand by visiting its variant with Rows, whose overload for
 * new_::Args creates a project.
 */
#include "commands/as_code/as_code_command.h"

#include "commands/as_code/new_project.h"

namespace brv::commands::as_code {

namespace {

struct Rows {
  Context& ctx;
  Status operator()(const new_::Args& args) const { return create_as_code_project(ctx, args); }
};

}  // namespace

Status run(Context& ctx, const AsCodeCommand& command) { return std::visit(Rows{ctx}, command); }

}  // namespace brv::commands::as_code
