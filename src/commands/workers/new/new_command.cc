// `brv workers new`: the workflow-alpha confirmation, the template
// resolution, then the scaffold. No sign-in, no project file, no API call.

#include "commands/workers/new_args.h"

#include "commands/context.h"
#include "commands/shared/new_project/scaffold.h"
#include "commands/shared/new_project/worker_template.h"

namespace brv::commands::workers::new_ {

Status run(Context& ctx, const Args& args) {
  BRV_TRY(const bool proceed,
          shared::new_project::confirm_workflows_alpha(ctx, args.template_, args.user_is_in_workflows_alpha));
  // A false answer is the user declining, not an error: the command warns and still returns
  // success.
  if (!proceed) {
    ctx.warning("Cancelled. Workflows are in a private, closed alpha with no waitlist.");
    return {};
  }
  const templates::TemplateHosts hosts = templates::template_hosts(ctx.env());
  // The template is resolved before any scaffold option is set, so a template that cannot be
  // resolved ends the command before scaffold_from_template is called.
  BRV_TRY(templates::TemplateSource source, shared::new_project::resolve_worker_template(ctx, hosts, args.template_));

  shared::new_project::ScaffoldOptions options;
  options.source = std::move(source);
  options.directory = args.directory;
  options.project_label = "Worker";
  options.deploy_step = "brv workers deploy";
  options.project = args.project;
  // The install prompt is offered only when no --template was given.
  options.offer_install_prompt = !args.template_.has_value();
  return shared::new_project::scaffold_from_template(ctx, options);
}

}  // namespace brv::commands::workers::new_
