/*
 * Supplies the argument bindings, the long help and the --template completion for `brv workers
 * new`. template_sources_section lays out three source forms as aligned rows under a heading, and
 * long_help joins it with the workflow-template warning section. command_line binds the directory
 * positional, the shared new-project flags, the template option with its completer, and the
 * alpha-confirmation flag.
 */
#include "commands/workers/new_args.h"

#include <algorithm>
#include <array>

#include "cli/epilogue.h"
#include "completions/request_context.h"
#include "templates/catalog.h"
#include "config/env.h"

namespace brv::commands::workers {

namespace {

// A placeholder repository address shown in the help text; it is never fetched.
constexpr const char* kRepository = "https://github.com/<owner>/<repo>";

// The template sources: three rows whose descriptions start two spaces after
// the longest first column.
std::string template_sources_section() {
  const std::string repo = kRepository;
  // Always the longest first column, because it is the repository placeholder with
  // "/tree/<ref>/<path>" appended, and "<id>" is only four characters.
  const std::string repo_path = repo + "/tree/<ref>/<path>";
  const std::array<std::pair<std::string, std::string_view>, 3> rows = {{
      {"<id>", "Worker template ID from brivel-cookbook/catalog.json"},
      {repo, "Public GitHub repository"},
      {repo_path, "Public GitHub repository path"},
  }};
  std::size_t width = 0;
  // The width is the length of the longest source, which here is always repo_path.
  for (const auto& row : rows) width = std::max(width, row.first.size());
  std::string out = cli::heading("Template Sources:");
  for (const auto& [source, description] : rows) {
    out += "\n  ";
    out += source;
    // Pads each source to width + 2 characters, so every description starts in the same column:
    // the widest row gets exactly two spaces, and "<id>" gets width - 2.
    out.append(width + 2 - source.size(), ' ');
    out += description;
  }
  return out;
}

}  // namespace

std::string new_::long_help() {
  const std::string sources = template_sources_section();
  const std::string warning = cli::text_section(
      "Workflow template \u2014 warning for agents:",
      {
          "The workflow template is in a private, closed alpha with no waitlist.",
          "Before using --template workflow, warn the user and confirm their access.",
          "Interactive use asks for confirmation unless --user-is-in-workflows-alpha",
          "is passed. In non-interactive use, pass the flag after confirming access.",
      });
  // The sources section comes first, then the warning.
  return cli::join_sections({sources, warning});
}

// The cache is found through the environment of the completion request.
std::vector<cli::Candidate> complete_worker_template_id(std::string_view current) {
  return templates::complete_worker_template_ids(current, completions::completion_env());
}

cli::Bindings<new_::Args> new_::Args::command_line() {
  return {
      cli::bind(&Args::directory, cli::Arg::positional("directory").value_kind(cli::ValueKind::Directory).help("Directory to create the worker project in")),
      cli::bind(&Args::project, shared::new_project::new_project_flags()),
      cli::bind(&Args::template_,
                cli::Arg::option("template")
                    .value_name("ID_OR_URL")
                    .completer(&complete_worker_template_id)
                    .help("Scaffold from a brivel-cookbook template ID or public GitHub repository")),
      cli::bind(&Args::user_is_in_workflows_alpha, cli::Arg::flag("user_is_in_workflows_alpha").help(
                                                       "Confirm workflow alpha access without a prompt")),
  };
}

}  // namespace brv::commands::workers
