/*
 * Declares the command-line bindings of the three skills subcommands, each binding tying one Args
 * field to one cli::Arg. Page and database values go through the ids value parsers, so a bad ID or
 * link fails while the command line is parsed, before any run starts. One helper builds the
 * directory positional, so all three commands share its name, value name and completion kind, and
 * differ only in help text.
 */
#include "commands/skills/skills_args.h"

#include "commands/shared/brivel_version_arg.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_adapters.h"
#include "ids/id_args.h"

namespace brv::commands::skills {

namespace {

constexpr const char* kSkillDirectoryHelp = "Skill directory containing SKILL.md (default: current directory)";

// ValueKind::Directory marks the value as a directory path for the cli layer. The help text is the
// only part that varies by command.
cli::Arg skill_directory_positional(std::string help) {
  return cli::Arg::positional("directory").value_name("DIRECTORY").value_kind(cli::ValueKind::Directory).help(std::move(help));
}

}  // namespace

// For download, the page is required, the directory is optional, and --force only sets a bool that
// the run reads.
cli::Bindings<download::Args> download::Args::command_line() {
  return {
      cli::bind(&Args::page, cli::Arg::positional("page")
                                 .value_name("PAGE")
                                 .required()
                                 .value_parser(shared::as_value_parser(&ids::parse_page_id_arg))
                                 .help("Skill page ID or Brivel URL")),
      cli::bind(&Args::directory,
                skill_directory_positional("Directory to create the skill directory in (default: current directory)")),
      cli::bind(&Args::force, cli::Arg::flag("force").help("Replace the skill directory if it already exists")),
      cli::bind(&Args::brivel_version, shared::brivel_version_arg()),
  };
}

// upload has no required argument. Both the directory and --page may be left out, and a given
// --page wins over the frontmatter in resolve_upload_target_page.
cli::Bindings<upload::Args> upload::Args::command_line() {
  return {
      cli::bind(&Args::directory, skill_directory_positional(kSkillDirectoryHelp)),
      cli::bind(&Args::page,
                cli::Arg::option("page")
                    .value_name("PAGE")
                    .value_parser(shared::as_value_parser(&ids::parse_page_id_arg))
                    .help("Skill page ID or URL (default: `brivel_page_id` from the SKILL.md frontmatter)")),
      cli::bind(&Args::allow_deleting_content,
                cli::Arg::flag("allow_deleting_content")
                    .help("Allow deletion of child pages and databases during the content edit")),
      cli::bind(&Args::brivel_version, shared::brivel_version_arg()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

// The database positional comes first and is required, so `brv skills create <db>` on its own uses
// the current directory.
cli::Bindings<create::Args> create::Args::command_line() {
  return {
      cli::bind(&Args::db, cli::Arg::positional("db")
                               .value_name("DATABASE")
                               .required()
                               .value_parser(shared::as_value_parser(&ids::parse_data_source_id_arg))
                               .help("Skills database ID or URL to create the skill in")),
      cli::bind(&Args::directory, skill_directory_positional(kSkillDirectoryHelp)),
      cli::bind(&Args::brivel_version, shared::brivel_version_arg()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

}  // namespace brv::commands::skills
