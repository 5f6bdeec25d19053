#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "commands/context_fwd.h"
#include "error/result.h"
#include "output/output_flags.h"

// What `skills create` and `skills upload` share: the skill-directory check
// and the printing of the page they made or changed.
namespace brv::commands::skills {

// `[DIRECTORY]`, or "." when absent.
std::filesystem::path skill_directory_or_current(const std::optional<std::filesystem::path>& directory);

// The directory must exist (a link to one counts): otherwise the user error
// "`<directory>` is not a directory.".
Status check_skill_directory(const std::filesystem::path& directory);

// The page result: JSON prints `page`, plain the page ID, the table mode
// the success line on standard error.
Status print_page_result(Context& ctx, const output::OutputFlags& flags, const nlohmann::json& page,
                         std::string_view page_id, std::string_view success_line,
                         std::string_view serialize_context);

}  // namespace brv::commands::skills
