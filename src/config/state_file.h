#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/atomic_write.h"
#include "platform/file_read.h"
#include "error/result.h"

namespace brv::config {

// The outcome of reading a whole file as UTF-8 text.
using FileText = platform::FileRead;

// Reads the whole state or project file (at most
// platform::kMaxStateFileBytes, a regular file). A missing file is no
// failure; bytes that are not valid UTF-8 are ("stream did not contain valid
// UTF-8").
FileText read_text_file(const std::filesystem::path& path);

// Reads a state file: none when it does not exist, the I/O error
// `read_message` (with the system error as source) when it cannot be read.
Result<std::optional<std::string>> read_state_file(const std::filesystem::path& path, std::string_view read_message);

// Writes a state file whole through write_file_atomically; a failure is the
// I/O error `write_message` with the system error as source.
Status write_state_file(const std::filesystem::path& path, std::string_view bytes, std::string_view write_message,
                        const platform::AtomicWriteOptions& options = {});

// The error of write_state_file for a write that failed with `failure`: the
// I/O error `write_message` with the system error as source, and a link
// refused (or a loop of links) explained at once in the hint.
CliError state_write_error(std::string_view write_message, const platform::SystemError& failure);

}  // namespace brv::config
