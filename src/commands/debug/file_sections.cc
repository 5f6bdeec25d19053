/*
 * Builds the Markdown sections of the debug report that show stored files. Each public function
 * picks a path and passes it to debug_file_block, which reads the file as text up to
 * platform::kMaxStateFileBytes and wraps it in a json code block. The two sections for the
 * configuration directory share debug_config_file_section, which adds the heading, the description
 * and a closing blank line. The workers section adds no closing blank line, and it returns an
 * empty string when no path can be worked out.
 */
#include "commands/debug/file_sections.h"

#include "config/dirs.h"
#include "config/project_file.h"
#include "platform/file_read.h"

namespace brv::commands::debug {

namespace {

// "**Path:** `<path>`", an empty line, then the file's text in a block (a
// line feed added after it) or "File not found.".
std::string debug_file_block(const std::filesystem::path& path) {
  std::string text = "**Path:** `" + path.string() + "`\n\n";
  // Every failure that ok() reports is shown the same way, so the report never tells a missing
  // file from an unreadable one.
  platform::FileRead file = platform::read_text(path, platform::kMaxStateFileBytes);
  if (file.ok()) {
    // The extra line feed puts the closing fence on its own line even when the file has no
    // trailing newline.
    text += "```json\n" + file.content + "\n```\n";
  } else {
    text += "File not found.\n";
  }
  return text;
}

// A section on a file of the configuration directory.
std::string debug_config_file_section(const config::Env& env, std::string_view heading, std::string_view about,
                                      std::string_view file_name) {
  std::string text = std::string(heading) + "\n\n" + std::string(about) + "\n\n";
  auto dir = config::config_dir(env);
  // When config_dir yields no directory, no read is attempted and the path line is replaced.
  text += dir ? debug_file_block(*dir / file_name) : std::string("**Path:** N/A\n");
  // This blank line separates the section from the next one; the workers section leaves it out.
  text += "\n";
  return text;
}

}  // namespace

std::string debug_config_section(const config::Env& env) {
  return debug_config_file_section(
      env, "## Configuration",
      "The global configuration file stores the CLI version and default workspace IDs per environment.",
      "config.json");
}

std::string debug_workspace_cache_section(const config::Env& env) {
  return debug_config_file_section(
      env, "## Workspace Cache",
      "The workspace cache stores known workspaces per environment, used for the interactive workspace picker "
      "during login.",
      "workspaces.json");
}

std::string debug_workers_config_section(const std::optional<std::filesystem::path>& project_file) {
  auto path = config::workers_json_path(project_file);
  // An empty string rather than a bare heading keeps the section out of the report entirely.
  if (!path) return {};
  return "## Workers Config\n\n"
         "The workers config file stores the local worker configuration for the current project.\n\n" +
         debug_file_block(*path);
}

}  // namespace brv::commands::debug
