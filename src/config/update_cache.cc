/*
 * Keeps the update-check record in cache.json. The field tables map Cache and LastUpdateCheck to
 * their JSON keys, and the read and write functions join those conversions to the state-file
 * helpers in the configuration directory.
 */
#include "config/update_cache.h"

#include "config/dirs.h"
#include "config/record_text.h"
#include "config/state_file.h"
#include "records/field_table.h"

namespace brv::config {

BRV_DEFINE_RECORD(LastUpdateCheck,
                  field<&Self::checked_at>("checkedAt"),
                  field<&Self::notified_version>("notifiedVersion", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(Cache,
                  field<&Self::version>("version"),
                  field<&Self::last_update_check>("lastUpdateCheck"));

namespace {
constexpr const char* kUpdateCacheFileName = "cache.json";
}  // namespace

Result<std::string> serialize_cache(const Cache& cache) { return record_to_text(cache, "Failed to serialize cache"); }

Result<Cache> parse_cache(std::string_view text) { return record_from_text<Cache>(text, "Failed to parse cache.json"); }

Result<Cache> read_cache_json(const Env& env) {
  BRV_TRY(auto dir, config_dir(env));
  BRV_TRY(auto text, read_state_file(dir / kUpdateCacheFileName, "Failed to read cache.json"));
  // A missing file gives the defaults, version "1" and no last check, instead of an error.
  if (!text) return Cache{};
  return parse_cache(*text);
}

Status write_cache_json(const Env& env, const Cache& cache) {
  // Writing creates the directory, while reading only looks it up.
  BRV_TRY(auto dir, ensure_config_dir(env));
  BRV_TRY(auto bytes, serialize_cache(cache));
  return write_state_file(dir / kUpdateCacheFileName, bytes, "Failed to write cache.json");
}

}  // namespace brv::config
