/*
 * Builds the parts of a local run that need no child process: the tsx script text and the env-file
 * pairs. build_local_exec_script joins fixed JavaScript around the quoted entry path, the key
 * literal and the input JSON. load_dotenv picks the file, treats a missing default .env as empty,
 * and keeps only the assignment lines of the parsed file.
 */
#include "commands/workers/exec/local_script.h"

#include <system_error>

#include "dotenv/dotenv.h"
#include "dotenv/dotenv_file.h"
#include "json/text_writer.h"

namespace brv::commands::workers::exec {

std::string build_local_exec_script(std::string_view entry_path, std::string_view key_literal,
                                    std::string_view input_json) {
  std::string script = "import(";
  json::write_json_string(script, entry_path);
  // Takes a nested default export when the module wraps one, else the default export itself.
  script += ").then(mod => (mod.default?.default ?? mod.default).run(";
  script += key_literal;
  script += ", ";
  script += input_json;
  script += ", { concreteOutput: true })).then(r => console.log(JSON.stringify(r, null, 2)))";
  return script;
}

Result<EnvPairs> load_dotenv(const std::optional<std::filesystem::path>& dotenv, bool skip,
                             const std::filesystem::path& project_dir) {
  if (skip) return EnvPairs();
  const std::filesystem::path path = dotenv ? *dotenv : project_dir / ".env";
  // Only the default file may be missing; a named file goes straight to read_dotenv_file, which
  // reports the failure.
  if (!dotenv) {
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (status.type() == std::filesystem::file_type::not_found) return EnvPairs();
  }
  const dotenv::DotenvPath kind = dotenv ? dotenv::DotenvPath::Named : dotenv::DotenvPath::Found;
  BRV_TRY(const std::string text, dotenv::read_dotenv_file(path, kind));
  EnvPairs pairs;
  for (dotenv::DotenvLine& line : dotenv::parse_dotenv(text)) {
    if (auto* entry = std::get_if<dotenv::DotenvEntry>(&line)) {
      pairs.emplace_back(std::move(entry->key), std::move(entry->value));
    }
  }
  return pairs;
}

}  // namespace brv::commands::workers::exec
