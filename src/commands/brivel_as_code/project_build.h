#pragma once

// What `brivel-as-code apply` applies: a project directory, whose build
// writes dist/intents.json, or a ready intents file.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/context_fwd.h"
#include "error/result.h"

namespace brv::commands::brivel_as_code {

enum class ApplyInput { ProjectDirectory, IntentsFile };

// A directory (links followed) is a project; else a path whose extension is
// "json" in any letter case is an intents file (not checked to exist); else
// "<path> does not exist." when the path cannot be inspected, or the refusal
// of other files.
Result<ApplyInput> classify_apply_input(const std::filesystem::path& script);

// Checks the project (package.json, a supported package manager,
// node_modules), runs "<pm> run build" in it under a spinner with its output
// captured, and returns <dir>/dist/intents.json once the build made it.
Result<std::filesystem::path> build_as_code_project(Context& ctx, const std::filesystem::path& dir);

// Where an intents file comes from: named on the command line, or written
// by a project's build.
enum class IntentsSource { Named, Built };

// The intents list of an intents file: a top-level array, or the "intents"
// array of an object; never empty.
Result<nlohmann::json> read_intents_file(const std::filesystem::path& path, IntentsSource source);

// The last `count` lines of `text` joined with "\n" (a line ends at "\n", a
// "\r" before it is dropped, a final line without "\n" counts).
std::string last_lines(std::string_view text, std::size_t count);

}  // namespace brv::commands::brivel_as_code
