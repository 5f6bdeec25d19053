// `brv apps new`: the app template of the cookbook repository, scaffolded
// like every new project. No sign-in, no project file, no API call.

#include "commands/apps/project_args.h"

#include "commands/context.h"
#include "commands/shared/new_project/scaffold.h"
#include "config/env.h"
#include "templates/template_hosts.h"
#include "templates/template_source.h"

namespace brv::commands::apps::new_ {

Status run(Context& ctx, const Args& args) {
  // Checked before anything else; a set but empty branch is refused.
  BRV_TRY(const std::string ref,
          templates::cookbook_branch_ref(config::env_var_unicode(ctx.env(), "BRIVEL_COOKBOOK_BRANCH")));
  const templates::TemplateHosts hosts = templates::template_hosts(ctx.env());

  shared::new_project::ScaffoldOptions options;
  options.source = templates::apps_template_source(args.template_, ref, hosts.web_prefix);
  options.directory = args.directory;
  options.project_label = "App";
  options.deploy_step = "brv apps deploy";
  options.project = args.project;
  options.project.install = args.project.install || args.pnpm;
  options.offer_install_prompt = true;
  if (args.pnpm) options.package_manager = package_manager::PackageManagerKind::Pnpm;
  return shared::new_project::scaffold_from_template(ctx, options);
}

}  // namespace brv::commands::apps::new_
