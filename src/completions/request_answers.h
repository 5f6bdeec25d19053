#pragma once

// The two ways a shell asks the program for candidates, answered at
// start-up before any argument is parsed: the payload request
// (BRV_COMPLETE_PAYLOAD, from the PowerShell script of `brv completions`)
// and the COMPLETE protocol (the registration scripts, or the candidates of
// the words after "--").

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "config/env.h"
#include "error/result.h"

namespace brv::completions {

// Builds the command tree completion walks (the one parsing uses).
using TreeFactory = std::function<cli::Command()>;

// Answers the payload `value`: for a valid request, the candidates of its
// last word, one "value[\thelp]" line each, written to `out` in one locked
// piece while the request's words are installed for the completers. Every
// failure (a bad encoding or payload, a failed write) ends it silently;
// the tree is built only for a valid request.
void answer_payload_request(std::string_view value, const TreeFactory& tree, const config::Env& env, std::FILE* out);

// Answers a COMPLETE request for the shell named `shell_name` (COMPLETE's
// value): with no words after "--" among `process_args`, the shell's
// registration script; else the candidates of the last of those words, in
// the shell's format. A bash request may instead pass one text after "--":
// its command line up to the cursor (read with COMP_WORDBREAKS from `env`,
// see bash_line.h). An unknown shell or a failed write is an error with
// exit code 2.
Status answer_complete_request(std::string_view shell_name, const std::vector<std::string>& process_args,
                               const TreeFactory& tree, const config::Env& env, std::FILE* out);

// Whether a COMPLETE value asks for anything: set, not empty and not "0".
bool complete_variable_requests(const std::optional<std::string>& value);

}  // namespace brv::completions
