/*
 * Keeps the Ravo completion caches on disk. Public calls resolve the ravo cache directory and
 * build a file name from the workspace, plus the environment for related collections. They then
 * write compact JSON atomically with mode 0600. Table summaries replace their file outright, while
 * related-collection IDs are merged into the stored sorted set, so IDs from earlier calls stay.
 * Results of the writes are not returned to callers.
 */
#include "commands/ravo/ravo_caches.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "platform/atomic_write.h"
#include "config/dirs.h"
#include "config/state_file.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::commands::ravo {
namespace {

namespace fs = std::filesystem;

// Rejects parts that could leave the cache directory or hold control bytes, and any ".." inside a
// part, as in "a..b", is refused as well.
bool safe_file_name_part(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  for (unsigned char c : part) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return part.find("..") == std::string_view::npos;
}

// The "ravo" cache directory, created (0700) when needed.
std::optional<fs::path> ravo_cache_dir(const config::Env& env) {
  Result<fs::path> root = config::ensure_cache_dir(env);
  if (!root) return std::nullopt;
  fs::path dir = root.value() / "ravo";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::nullopt;
  // Permissions are replaced with owner-only access on every call, so an existing directory is set
  // to 0700 too.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  return dir;
}

// The write result is discarded, so callers never see a cache failure.
void write_cache(const fs::path& path, const std::string& bytes) {
  (void)platform::write_file_atomically(path, bytes, platform::AtomicWriteOptions{0600, false});
}

std::optional<fs::path> related_collections_path(const config::Env& env, config::Environment environment,
                                                 std::string_view workspace_id) {
  if (!safe_file_name_part(workspace_id)) return std::nullopt;
  std::optional<fs::path> dir = ravo_cache_dir(env);
  if (!dir) return std::nullopt;
  // For workspace ws1 the name is related-collections-<environment text>-ws1.json inside the ravo
  // directory.
  std::string name = "related-collections-";
  name += config::environment_text(environment);
  name += '-';
  name += workspace_id;
  name += ".json";
  return *dir / name;
}

// The kept set, or an empty one when the file is missing or unreadable.
std::set<std::string> read_collection_set(const fs::path& path) {
  config::FileText file = config::read_text_file(path);
  if (file.status != config::FileText::Status::Ok) return {};
  // Content that does not parse as an array of strings counts as an empty set.
  auto ids = records::read_text<std::vector<std::string>>(file.content);
  if (!ids) return {};
  return {ids.value().begin(), ids.value().end()};
}

void merge_collections(const config::Env& env, config::Environment environment, std::string_view workspace_id,
                       const std::vector<std::string>& added) {
  if (added.empty()) return;
  std::optional<fs::path> path = related_collections_path(env, environment, workspace_id);
  if (!path) return;
  std::set<std::string> ids = read_collection_set(*path);
  // The file is rewritten only when the set grew or the file is missing. An unreadable file reads
  // as empty, so adding any ID grows the set and replaces that file.
  const std::size_t before = ids.size();
  ids.insert(added.begin(), added.end());
  if (ids.size() == before && fs::exists(*path)) return;
  Result<std::string> bytes = records::to_compact(std::vector<std::string>(ids.begin(), ids.end()));
  if (bytes) write_cache(*path, bytes.value());
}

}  // namespace

void cache_ravo_tables(const config::Env& env, std::string_view workspace_id,
                       const std::vector<records::TableSummary>& tables) {
  if (!safe_file_name_part(workspace_id)) return;
  std::optional<fs::path> dir = ravo_cache_dir(env);
  if (!dir) return;
  Result<std::string> bytes = records::to_compact(tables);
  if (!bytes) return;
  // Tables are cached per workspace only, with no environment in the name, and each call replaces
  // the previous listing whole.
  write_cache(*dir / ("tables-" + std::string(workspace_id) + ".json"), bytes.value());
}

void cache_ravo_related_collections(const config::Env& env, config::Environment environment,
                                    std::string_view workspace_id, const std::vector<records::SchemaColumn>& columns) {
  std::vector<std::string> ids;
  for (const records::SchemaColumn& column : columns) {
    // Columns with no configured ID, or an empty one, are skipped, and if none remain
    // merge_collections writes nothing.
    if (column.config.id && !column.config.id->empty()) ids.push_back(*column.config.id);
  }
  merge_collections(env, environment, workspace_id, ids);
}

void cache_ravo_related_collection(const config::Env& env, config::Environment environment,
                                   std::string_view workspace_id, std::string_view collection_id) {
  if (collection_id.empty()) return;
  merge_collections(env, environment, workspace_id, {std::string(collection_id)});
}

}  // namespace brv::commands::ravo
