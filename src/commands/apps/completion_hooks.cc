#include "commands/apps/completion_hooks.h"

namespace brv::commands::apps {

std::vector<cli::Candidate> complete_workspace_ids(std::string_view /*current*/) { return {}; }

std::vector<cli::Candidate> complete_workflow_keys(std::string_view /*current*/) { return {}; }

std::vector<cli::Candidate> complete_manual_workflow_keys(std::string_view /*current*/) { return {}; }

std::vector<cli::Candidate> complete_workflow_run_ids(std::string_view /*current*/) { return {}; }

std::vector<cli::Candidate> complete_attempt_run_ids(std::string_view /*current*/) { return {}; }

}  // namespace brv::commands::apps
