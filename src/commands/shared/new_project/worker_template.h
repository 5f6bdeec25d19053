#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/context.h"
#include "error/result.h"
#include "records/workers/template.h"
#include "templates/template_hosts.h"
#include "templates/template_source.h"

// The value of `workers new --template` turned into a template source, and
// the confirmation the workflow template asks for.
namespace brv::commands::shared::new_project {

inline constexpr char kDefaultWorkerTemplate[] = "workers-default";
inline constexpr char kWorkflowTemplate[] = "workflow";

// Downloads and parses the catalogue at `url` (spinner "Resolving cookbook
// template..."), rewrites the cache whatever the version, and returns it.
// The cache is never read here.
Result<records::CookbookCatalog> resolve_cookbook_template(Context& ctx, std::string_view url);

// No value or an empty one: the catalogue's default worker template. A value
// beginning with the web prefix: a repository URL (branches and tags of a
// tree URL looked up together). Another value with "://": refused. Anything
// else: a catalogue template ID, checked before the catalogue is fetched.
Result<templates::TemplateSource> resolve_worker_template(Context& ctx, const templates::TemplateHosts& hosts,
                                               const std::optional<std::string>& template_value);

// Whether to go on with `template_value`: always unless it is exactly
// "workflow" and not already confirmed; then without a terminal the closed-
// alpha error, on one the answer to "Are you in the private workflows
// alpha?" (default no).
Result<bool> confirm_workflows_alpha(Context& ctx, const std::optional<std::string>& template_value,
                                     bool already_confirmed);

}  // namespace brv::commands::shared::new_project
