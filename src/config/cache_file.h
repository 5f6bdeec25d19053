#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/env.h"

// The files of the cache directory (the OpenAPI description, the template
// catalogue, the completion lists): found under one root, read with a size
// cap and written privately. A cache is only ever a help, so nothing here
// fails: a file that cannot be found, read or written is a miss.
namespace brv::config {

// `relative` under the cache directory; none when there is no cache
// directory to be found.
std::optional<std::filesystem::path> cache_file_path(const Env& env, const std::filesystem::path& relative);

// The whole file when it is there, readable and at most `limit` bytes;
// none otherwise.
std::optional<std::string> read_cache_file(const std::optional<std::filesystem::path>& path, std::size_t limit);

// Writes the file whole: its folder and missing parents created private
// (mode 0700), then a new file of mode 0600 renamed over the old one, so a
// reader sees the old or the new bytes and a link at `path` is replaced,
// never written through. Failures are dropped.
void write_cache_file(const std::optional<std::filesystem::path>& path, std::string_view bytes);

}  // namespace brv::config
