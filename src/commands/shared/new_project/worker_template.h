#pragma once

#include <optional>
#include <string>

#include "commands/context.h"
#include "templates/template_hosts.h"
#include "templates/template_source.h"
#include "error/result.h"

// The value of `workers new --template` turned into a template source, and
// the confirmation the workflow template asks for.
namespace brv::commands::templates {

inline constexpr char kDefaultWorkerTemplate[] = "workers-default";
inline constexpr char kWorkflowTemplate[] = "workflow";

// No value or an empty one: the catalogue's default worker template. A value
// beginning with the web prefix: a repository URL (branches and tags of a
// tree URL looked up together). Another value with "://": refused. Anything
// else: a catalogue template ID, checked before the catalogue is fetched.
Result<TemplateSource> resolve_worker_template(Context& ctx, const TemplateHosts& hosts,
                                               const std::optional<std::string>& template_value);

// Whether to go on with `template_value`: always unless it is exactly
// "workflow" and not already confirmed; then without a terminal the closed-
// alpha error, on one the answer to "Are you in the private workflows
// alpha?" (default no).
Result<bool> confirm_workflows_alpha(Context& ctx, const std::optional<std::string>& template_value,
                                     bool already_confirmed);

}  // namespace brv::commands::templates
