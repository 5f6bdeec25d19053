#pragma once

#include <optional>
#include <string>

#include "config/env.h"
#include "config/version_compare.h"
#include "error/result.h"
#include "records/record_fwd.h"

namespace brv::config {

// When the last update check ran and which version it announced.
struct LastUpdateCheck {
  std::string checked_at;  // whole seconds since 1970 as decimal digits
  std::optional<std::string> notified_version;

  bool operator==(const LastUpdateCheck&) const = default;
};
BRV_DECLARE_RECORD(LastUpdateCheck);

// The record of cache.json in the configuration directory.
struct Cache {
  std::string version = "1";
  std::optional<LastUpdateCheck> last_update_check;

  bool operator==(const Cache&) const = default;
};
BRV_DECLARE_RECORD(Cache);

Result<std::string> serialize_cache(const Cache& cache);
Result<Cache> parse_cache(std::string_view text);

// Reads cache.json; a missing file gives the default record.
Result<Cache> read_cache_json(const Env& env);
Status write_cache_json(const Env& env, const Cache& cache);

}  // namespace brv::config
