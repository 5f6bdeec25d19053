#include "commands/workers/exec/local_script.h"

#include <system_error>

#include "commands/workers/env/dotenv.h"
#include "error/error_source.h"
#include "json/text_writer.h"
#include "platform/file_read.h"
#include "text/utf8.h"

namespace brv::commands::workers::exec {

namespace {

// An env file larger than this is refused rather than read.
constexpr std::size_t kMaxDotenvBytes = 16 * 1024 * 1024;

CliError read_failure(const std::filesystem::path& path, error::SourcePtr source) {
  return CliError::io("Failed to read " + path.string(), std::move(source));
}

}  // namespace

std::string build_local_exec_script(std::string_view entry_path, std::string_view key_literal,
                                    std::string_view input_json) {
  std::string script = "import(";
  json::write_json_string(script, entry_path);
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
  if (!dotenv) {
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (status.type() == std::filesystem::file_type::not_found) return EnvPairs();
  }
  platform::FileRead file = platform::read_file(path, kMaxDotenvBytes);
  if (!file.ok()) return read_failure(path, file.failure());
  if (!text::is_valid_utf8(file.content)) {
    return read_failure(path, error::ErrorSource::make("stream did not contain valid UTF-8"));
  }
  EnvPairs pairs;
  for (env::DotenvLine& line : env::parse_dotenv(file.content)) {
    if (auto* entry = std::get_if<env::DotenvEntry>(&line)) {
      pairs.emplace_back(std::move(entry->key), std::move(entry->value));
    }
  }
  return pairs;
}

}  // namespace brv::commands::workers::exec
