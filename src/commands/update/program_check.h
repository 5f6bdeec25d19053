#pragma once

#include <chrono>
#include <filesystem>

#include "error/result.h"

// The check a new program passes before it replaces the running one: it is
// not empty, and it starts and answers `--version` successfully. A release
// whose program fails either is never installed, so the old program stays
// and can update itself again.
namespace brv::commands::update {

// The longest the new program may take to answer `--version`.
inline constexpr std::chrono::seconds kProgramCheckTimeLimit{30};

// Runs `program --version` directly (execve, no shell), standard streams on
// /dev/null. User errors: "Downloaded brv binary is empty", "Downloaded brv
// binary could not be started", "Downloaded brv binary failed `brv
// --version` (exit code N)", "Downloaded brv binary did not answer `brv
// --version` within 30 seconds"; each ends with "; brv was not updated".
Status check_new_program(const std::filesystem::path& program,
                         std::chrono::milliseconds time_limit = kProgramCheckTimeLimit);

}  // namespace brv::commands::update
