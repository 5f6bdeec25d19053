#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace brv::cli {

// The completion core: the candidates for the last word of a partly typed
// command line. `words` is the whole line, the command name first and the
// word under the cursor last (possibly empty).
//
// The words before the last are walked as the parser walks them (subcommands,
// options and their values, positionals, "--", `help`), without failing on
// anything. Then the last word is completed:
// - as the value of the option before it, or after "--name=": the option's
//   possible values (names, never aliases) or its value completer;
// - a word starting with "-": the long options of the command, its
//   ancestors' global options, --help and --version (with "-" alone also the
//   short forms), leaving out hidden ones and those already given once;
// - otherwise: the shown subcommands with their shown aliases, `help`, and
//   the values of the next positional.
// Candidates keep the order of the definitions and carry the first line of
// their help text.
std::vector<Candidate> complete(const Command& root, const std::vector<std::string>& words,
                                const PathCompleter& paths = {});

}  // namespace brv::cli
