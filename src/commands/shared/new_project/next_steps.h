#pragma once

#include <string>
#include <vector>

#include "commands/context.h"

// The closing block of a new project on standard error: an empty line,
// "Next steps:" in cyan, an empty line, the numbered steps in bold ("  1.
// cd my-worker"), an empty line. Write failures are ignored.
namespace brv::commands::shared::new_project {

void print_steps(Context& ctx, const std::vector<std::string>& steps);

// "cd <display>" unless the display is "."; "<pm> install" unless the
// install was decided; then `last_steps`.
std::vector<std::string> project_steps(const std::string& display, bool installed, std::string_view package_manager,
                                       const std::vector<std::string>& last_steps);

}  // namespace brv::commands::shared::new_project
