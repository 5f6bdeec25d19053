#pragma once

// The webhook capability keys of a worker, kept for shell completion in
// "<cache dir>/workers/webhook-keys-<environment>-<worker ID>.json" as a
// compact JSON array of strings, sorted and without duplicates. Writing is
// best effort: a missing cache directory or a failed write changes nothing
// and is not reported.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/env.h"
#include "config/environment.h"

namespace brv::records {
struct Capability;
}

namespace brv::completions {

// The cache file of one worker; none without a cache directory.
std::optional<std::filesystem::path> webhook_keys_path(const config::Env& env, config::Environment environment,
                                                       std::string_view worker_id);

// The cached keys; empty when the file is missing, unreadable, too large or
// not a JSON array of strings.
std::vector<std::string> read_webhook_keys(const config::Env& env, config::Environment environment,
                                           std::string_view worker_id);

// Replaces the cache with the keys of every webhook capability of the list
// (with or without URLs).
void cache_webhook_keys_from_capabilities(const config::Env& env, config::Environment environment,
                                          std::string_view worker_id,
                                          const std::vector<records::Capability>& capabilities);

// Adds one key to the cache.
void cache_webhook_keys(const config::Env& env, config::Environment environment, std::string_view worker_id,
                        std::string_view key);

}  // namespace brv::completions
