#include "main/cli_families.h"

namespace brv::main {

cli::Command files_command_augment(cli::Command command) { return command; }
cli::ParseResult<FilesCommand> files_command_from_matches(const cli::Matches&) { return FilesCommand{}; }

cli::Command pages_command_augment(cli::Command command) { return command; }
cli::ParseResult<PagesCommand> pages_command_from_matches(const cli::Matches&) { return PagesCommand{}; }

cli::Command tools_commands_augment(cli::Command command) { return command; }
cli::ParseResult<ToolsCommand> tools_commands_from_matches(const cli::Matches&) { return ToolsCommand{}; }

cli::Command skills_command_augment(cli::Command command) { return command; }
cli::ParseResult<SkillsCommand> skills_command_from_matches(const cli::Matches&) { return SkillsCommand{}; }

}  // namespace brv::main
