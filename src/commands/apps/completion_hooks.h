#pragma once

#include <string_view>
#include <vector>

#include "cli/arg.h"

// The dynamic completion sources of the apps command lines, one per kind of
// cached value. Shell completion alone consults them, never parsing. Each
// reads the app context of the words being completed (the app project file
// and the environment) and offers the entries that begin with the word.
namespace brv::commands::apps {

// `--workspace-id` of `apps link`: the signed-in workspaces' IDs.
std::vector<cli::Candidate> complete_workspace_ids(std::string_view current);
// `WORKFLOW_KEY` of `workflows get`, `pause`, `resume` and `runs list`.
std::vector<cli::Candidate> complete_workflow_keys(std::string_view current);
// `WORKFLOW_KEY` of `workflows trigger`: the keys of manually runnable workflows.
std::vector<cli::Candidate> complete_manual_workflow_keys(std::string_view current);
// `RUN_ID` of every `workflows runs` command.
std::vector<cli::Candidate> complete_workflow_run_ids(std::string_view current);
// `--attempt` of `runs get` and `runs logs`.
std::vector<cli::Candidate> complete_attempt_run_ids(std::string_view current);

}  // namespace brv::commands::apps
