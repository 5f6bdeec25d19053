/*
 * Builds and prints the closing list of steps. The whole block is formatted into one string and
 * written once, and the result of the write is discarded.
 */
#include "commands/shared/new_project/next_steps.h"

#include <fmt/core.h>

#include "output/style.h"

namespace brv::commands::shared::new_project {

void print_steps(Context& ctx, const std::vector<std::string>& steps) {
  output::StyledStream stream = ctx.stderr_stream();
  std::string text = fmt::format("\n{}Next steps:{}\n\n", output::style::kCyan, output::style::kReset);
  // Steps are numbered from 1, so the third entry prints as "3.".
  for (std::size_t i = 0; i < steps.size(); ++i) {
    text += fmt::format("  {}{}.{} {}{}{}\n", output::style::kBold, i + 1, output::style::kReset, output::style::kBold, steps[i],
                        output::style::kReset);
  }
  text += "\n";
  (void)stream.write(text);
}

std::vector<std::string> project_steps(const std::string& display, bool installed, std::string_view package_manager,
                                       const std::vector<std::string>& last_steps) {
  std::vector<std::string> steps;
  // No "cd" step when the project is the current directory.
  if (display != ".") steps.push_back("cd " + display);
  // The install step is left out only when dependencies were installed.
  if (!installed) steps.push_back(fmt::format("{} install", package_manager));
  steps.insert(steps.end(), last_steps.begin(), last_steps.end());
  return steps;
}

}  // namespace brv::commands::shared::new_project
