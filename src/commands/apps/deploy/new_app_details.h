#pragma once

#include <optional>
#include <string>

#include "commands/context_fwd.h"
#include "error/result.h"

// The name and description of an app about to be created: from the
// options, package.json's "brivel" object, or prompts on a terminal.
namespace brv::commands::apps::deploy {

struct NewAppDetails {
  std::string name;
  std::optional<std::string> description;  // trimmed, never blank
};

// Name: --name as typed; else, when standard input and standard error are
// terminals, the "App name" prompt (no empty answer; brivel.name as its
// default); else the user error "An app name is required to create a new
// app.". Description: a non-blank --description, trimmed; else
// brivel.description (kept or replaced at a prompt on a terminal); else none.
Result<NewAppDetails> resolve_new_app_details(Context& ctx, const std::optional<std::string>& name,
                                              const std::optional<std::string>& description);

}  // namespace brv::commands::apps::deploy
