#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/env.h"
#include "config/environment.h"
#include "config/workspaces_cache.h"
#include "error/result.h"
#include "output/prompt.h"

// Choosing one of the signed-in workspaces of an environment: the
// interactive picker and the selection that `apps link` makes.
namespace brv::commands::shared {

// The picker's item labels: every label is "<name> (<id>)" when two
// neighbouring entries share a name, else every label is the name.
std::vector<std::string> workspace_labels(const std::vector<config::WorkspaceEntry>& entries);

// The index the picker starts on: the first entry whose ID is config.json's
// default for the environment, else 0 (an unreadable config.json counts as
// no default).
std::size_t default_workspace_index(const config::Env& env, config::Environment environment,
                                    const std::vector<config::WorkspaceEntry>& entries);

// Asks "Select a workspace" on the terminal and returns the chosen entry's
// ID. Every failure of the prompt (no terminal, Esc, Ctrl-C) is the I/O
// error "Prompt failed" with the prompt's error as its cause.
Result<std::string> pick_workspace(const config::Env& env, config::Environment environment,
                                   const std::vector<config::WorkspaceEntry>& entries,
                                   const output::PromptTerminal& terminal = {});

// The workspace `apps link` acts in: --workspace-id when given; else
// BRIVEL_WORKSPACE_ID, which must be a dashed UUID; else the environment's
// only signed-in workspace, or the picker when there are several and the
// prompt terminal is interactive.
Result<std::string> select_workspace_id(const config::Env& env, config::Environment environment,
                                        const std::optional<std::string>& workspace_id_arg,
                                        const output::PromptTerminal& terminal = {});

}  // namespace brv::commands::shared
