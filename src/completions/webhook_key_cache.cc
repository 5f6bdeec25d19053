/*
 * Keeps one worker's webhook keys in a cache file as a sorted JSON array of unique strings.
 * read_key_set turns any problem with the file into an empty set, and write_key_set makes sure the
 * cache root and its "workers" folder exist before an atomic write. Both reach the file through
 * webhook_keys_path, which builds the same name from the environment and the worker ID.
 * cache_webhook_keys reads the current set, adds one key and writes the whole file back.
 * cache_webhook_keys_from_capabilities skips the read and replaces the file outright.
 */
#include "completions/webhook_key_cache.h"

#include <set>
#include <system_error>

#include <fmt/format.h>

#include "config/dirs.h"
#include "config/state_file.h"
#include "json/read_value.h"
#include "json/value_writer.h"
#include "platform/atomic_write.h"
#include "records/capabilities/capability.h"

namespace brv::completions {
namespace {

// A key list far beyond any worker's: larger files are ignored.
constexpr std::uintmax_t kMaxCacheBytes = 1024 * 1024;

// All or nothing: one non-string element discards the whole list, so ["a",1] yields an empty set,
// not {"a"}.
std::set<std::string> read_key_set(const std::filesystem::path& path) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(path, failure)) return {};
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  // A failed file_size sets `failure`, so both a stat error and an oversized file end here.
  if (failure || size > kMaxCacheBytes) return {};
  config::FileText file = config::read_text_file(path);
  if (file.status != config::FileText::Status::Ok) return {};
  auto value = json::parse_value(file.content, json::Input::Bytes);
  if (!value || !(*value).is_array()) return {};
  std::set<std::string> keys;
  for (const nlohmann::json& item : *value) {
    if (!item.is_string()) return {};
    keys.insert(item.get<std::string>());
  }
  return keys;
}

void write_key_set(const config::Env& env, config::Environment environment, std::string_view worker_id,
                   const std::set<std::string>& keys) {
  auto root = config::ensure_cache_dir(env);
  if (!root) return;
  const std::filesystem::path dir = *root / "workers";
  std::error_code failure;
  // The atomic write puts its new file inside this folder, so the folder must exist first;
  // ensure_cache_dir creates only the root.
  std::filesystem::create_directories(dir, failure);
  if (failure) return;
  auto path = webhook_keys_path(env, environment, worker_id);
  if (!path) return;
  (void)platform::write_file_atomically(*path, json::string_set_compact(keys));
}

}  // namespace

std::optional<std::filesystem::path> webhook_keys_path(const config::Env& env, config::Environment environment,
                                                       std::string_view worker_id) {
  auto root = config::cache_dir(env);
  if (!root) return std::nullopt;
  // For example, Stg and worker "w1" give "<cache dir>/workers/webhook-keys-stg-w1.json"; the
  // worker ID is inserted as it is.
  return *root / "workers" /
         fmt::format("webhook-keys-{}-{}.json", config::environment_text(environment), worker_id);
}

std::vector<std::string> read_webhook_keys(const config::Env& env, config::Environment environment,
                                           std::string_view worker_id) {
  auto path = webhook_keys_path(env, environment, worker_id);
  if (!path) return {};
  std::set<std::string> keys = read_key_set(*path);
  // The set already holds the keys sorted and unique, so the vector comes out in the same order.
  return {keys.begin(), keys.end()};
}

void cache_webhook_keys_from_capabilities(const config::Env& env, config::Environment environment,
                                          std::string_view worker_id,
                                          const std::vector<records::Capability>& capabilities) {
  // An empty capability list, or one without webhooks, still writes "[]" and clears the earlier
  // keys.
  std::set<std::string> keys;
  for (const records::Capability& capability : capabilities) {
    if (capability.tag == records::capability_kind::kWebhook) keys.insert(capability.key);
  }
  write_key_set(env, environment, worker_id, keys);
}

void cache_webhook_keys(const config::Env& env, config::Environment environment, std::string_view worker_id,
                        std::string_view key) {
  std::set<std::string> keys;
  // When the file is missing or unreadable, the set starts empty, so the rewritten file holds only
  // the new key.
  if (auto path = webhook_keys_path(env, environment, worker_id)) keys = read_key_set(*path);
  keys.insert(std::string(key));
  write_key_set(env, environment, worker_id, keys);
}

}  // namespace brv::completions
