#pragma once

// The pieces of a local run that need no child process: the one-line script
// handed to tsx and the variables of the project's env file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/result.h"

namespace brv::commands::workers::exec {

// The script that imports the entry module at `entry_path` (written as a
// JavaScript string literal, so any path loads exactly that file), calls the
// `run` of its default export (or of that export's own default) with the key
// literal, the input and { concreteOutput: true }, and prints what it
// returns as JSON with a two-space indent. `key_literal` is the key as a
// JSON string literal and `input_json` the input as compact JSON.
std::string build_local_exec_script(std::string_view entry_path, std::string_view key_literal,
                                    std::string_view input_json);

using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// The assignments of the env file, in file order. `skip`: none, nothing is
// read. The file is `dotenv` as given, else `project_dir`/.env, which may be
// missing. A file that cannot be read (a given one that is missing, one that
// is not a regular file or not UTF-8) is the I/O error "Failed to read <path>".
Result<EnvPairs> load_dotenv(const std::optional<std::filesystem::path>& dotenv, bool skip,
                             const std::filesystem::path& project_dir);

}  // namespace brv::commands::workers::exec
