#pragma once

#include <string_view>
#include <vector>

#include "cli/arg.h"
#include "cli/command.h"
#include "config/env.h"
#include "main/cli_tree.h"

// Completion's view of a partly typed command line: parsed against the
// whole tree, for the completers that depend on what was typed before.
namespace brv::main {

// `words` (the command name first) parsed against the tree without
// experiment edits, hidden commands included, and read into Cli. Variable
// fallbacks come from `env`.
cli::ParseResult<Cli> parse_partial_cli(const std::vector<std::string>& words, const config::Env& env);

// `--method` of `api`: the methods the public API lists for the PATH
// already typed (upper case, beginning with the word in upper case);
// nothing when the words of the request do not parse as `api` with a PATH.
std::vector<cli::Candidate> complete_api_method(std::string_view current);

// Attaches complete_api_method to `--method` of `api` in `root`.
cli::Command attach_api_method_completer(cli::Command root);

}  // namespace brv::main
