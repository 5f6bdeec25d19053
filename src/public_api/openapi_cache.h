#pragma once

// The on-disk copy of the public API's OpenAPI description, as this program
// reads it (read_openapi_description keeps only what the program looks at,
// so the copy is not the whole description): one file per documentation base
// URL and reading format in "public-api" under the cache directory, fresh for
// an hour, and usable at any age when the live download fails. The file name
// carries the reading format, so a copy is only ever taken by a program that
// reads the description the same way, and never for a whole description.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "config/env.h"
#include "error/result.h"

namespace brv::public_api {

inline constexpr std::chrono::seconds kOpenApiCacheFreshFor{3600};

// "openapi-lean-" + 16 lower-case hex digits of SipHash-1-3 (zero keys) over
// kLeanDescriptionFormat, a 0xFF byte, the base URL's bytes and a final 0xFF
// byte + ".json" (0xFF never occurs in UTF-8, so the parts cannot run into
// each other). The URL is hashed as given, so "https://x" and "https://x/"
// use different files. A file of any other name in the folder, such as one
// another version of the program keeps there, is neither read nor removed.
std::string openapi_cache_file_name(std::string_view docs_base_url);

// <cache dir>/public-api/<file name>, or none when the cache directory cannot
// be resolved (there is then no cache at all).
std::optional<std::filesystem::path> openapi_cache_path(const config::Env& env, std::string_view docs_base_url);

// The largest description taken, on both sides of the cache: a longer
// download is refused, a longer compact text is not written, and the cache
// reads back up to it, so a description once cached is served from the cache
// until it is no longer fresh. The limit also bounds what a description costs
// in memory: what the model keeps of it is a free-form value, which takes up
// to about 36 times the text for the costliest shape (an array of empty
// objects in an operation), about 1.2 GB here. A large API's description
// runs to 10-15 MB.
inline constexpr std::size_t kMaxOpenApiDescriptionBytes = 32u * 1024 * 1024;

// True when a file last modified at `modified` is fresh at `now`: less than
// an hour old in whole seconds, or modified after `now`.
bool is_openapi_cache_fresh(std::chrono::system_clock::time_point modified, std::chrono::system_clock::time_point now);

// The cached description when the file exists, is fresh at `now`, and reads
// (at most `max_bytes`) and parses; none in every other case.
std::optional<nlohmann::json> read_fresh_openapi_cache(const std::optional<std::filesystem::path>& path,
                                                       std::chrono::system_clock::time_point now,
                                                       std::size_t max_bytes = kMaxOpenApiDescriptionBytes);

// The cached description at any age; none when the file does not exist; the
// I/O error "Failed to read <path>" (a file longer than `max_bytes` too) or
// the JSON error "Failed to parse <path>".
Result<std::optional<nlohmann::json>> read_cached_openapi_spec(const std::filesystem::path& path,
                                                               std::size_t max_bytes = kMaxOpenApiDescriptionBytes);

// Writes the description as compact JSON through the atomic write (an
// exclusive temporary file beside the cache file, renamed into place),
// creating the cache directories private. A text longer than `max_bytes`,
// which the cache would not read back, is not written. Every failure is
// dropped.
void write_openapi_cache(const std::optional<std::filesystem::path>& path, const nlohmann::json& spec,
                         std::size_t max_bytes = kMaxOpenApiDescriptionBytes);

}  // namespace brv::public_api
