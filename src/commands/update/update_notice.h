#pragma once

#include <string_view>

#include "commands/context.h"
#include "output/styled_stream.h"

// The daily look for a newer release after a successful command: at most one
// release check per day, and a two-line notice on standard error the first
// time a newer version is seen. Nothing in it is ever reported.
namespace brv::commands::update {

// Runs only when standard error is a terminal and cache.json reads; when a
// check is due, asks the release host, announces a newer version not
// announced before, and stamps cache.json with the time of the check.
void run_update_notice(Context& ctx);

// "notice: A new version of brv is available: <latest> (current: <current>)"
// and "  Run `brv update` to upgrade"; a failed write is ignored.
void print_update_notice(output::StyledStream& stream, std::string_view latest, std::string_view current);

}  // namespace brv::commands::update
