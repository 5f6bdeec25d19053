/*
 * Answers questions from the cookbook catalogue. find_cookbook_recipe checks the catalogue version
 * and the chosen recipe's kind, status and path, then builds the archive source at branch main.
 * The cache helpers keep a compact copy under the cache directory. The completion helpers read
 * only that cached copy and offer ready recipe IDs that match a typed prefix. Cache problems stay
 * quiet: reading returns nothing and writing gives up.
 */
#include "templates/catalog.h"

#include <fmt/core.h>

#include "config/cache_file.h"
#include "templates/template_hosts.h"
#include "records/record_reader.h"
#include "records/record_writer.h"
#include "text/utf8.h"

namespace brv::templates {

namespace {

constexpr char kUseReadyHint[] = "Use a ready Worker ID from brivel-cookbook/catalog.json, such as duckdb-query.";
// A catalogue of a few hundred recipes is some kilobytes; the cache read
// refuses anything far beyond that.
constexpr std::size_t kMaxCacheBytes = 4 * 1024 * 1024;

// The comparison is byte by byte. An empty prefix matches everything, and a prefix longer than the
// text compares the whole text against it and fails.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::vector<cli::Candidate> candidates(std::string_view current, const config::Env& env,
                                       bool (*kind_ok)(std::string_view), const char* help) {
  // Text that is not valid UTF-8 gets no candidates, and the cache is not even read.
  if (!text::is_valid_utf8(current)) return {};
  std::optional<records::CookbookCatalog> catalog = read_cached_cookbook_catalog(env);
  // Any version other than 1 offers nothing, matching find_cookbook_recipe's refusal of other
  // versions.
  if (!catalog || catalog->version != 1) return {};
  std::vector<cli::Candidate> out;
  for (const records::CookbookRecipe& recipe : catalog->recipes) {
    // An empty `current` matches every ready recipe of the accepted kinds, in catalogue order.
    if (kind_ok(recipe.kind) && recipe.status == "ready" && starts_with(recipe.id, current)) {
      out.push_back({recipe.id, help});
    }
  }
  return out;
}

}  // namespace

Result<TemplateSource> find_cookbook_recipe(const records::CookbookCatalog& catalog, std::string_view id,
                                            std::string_view web_prefix) {
  if (catalog.version != 1) {
    return error::user_error_with_hint(
        fmt::format("Unsupported brivel-cookbook catalog version {}.", catalog.version), "Update brv and try again.");
  }
  const records::CookbookRecipe* found = nullptr;
  // If IDs repeat, the first recipe with that ID is used.
  for (const records::CookbookRecipe& recipe : catalog.recipes) {
    if (recipe.id == id) {
      found = &recipe;
      break;
    }
  }
  if (found == nullptr) {
    return error::user_error_with_hint(fmt::format("Worker template '{}' was not found in brivel-cookbook.", id),
                                       kUseReadyHint);
  }
  if (!starts_with(found->kind, "worker-")) {
    return error::user_error_with_hint(fmt::format("Recipe '{}' is not a Worker template.", id), kUseReadyHint);
  }
  if (found->status != "ready") {
    return error::user_error_with_hint(fmt::format("Worker template '{}' is not ready.", id),
                                       "Choose another ready Worker ID from brivel-cookbook/catalog.json.");
  }
  // The path becomes the subdirectory taken from the extracted archive, so "../x" or "/x" is
  // refused here.
  if (!template_path_ok(found->path)) {
    return error::user_error_with_hint(
        fmt::format("Worker template '{}' has an invalid path in brivel-cookbook.", id), "Update brv and try again.");
  }
  return github_archive_url(web_prefix, GithubTemplateRef{kCatalogOwner, kCatalogRepository, "main", found->path});
}

std::optional<std::filesystem::path> cookbook_catalog_cache_path(const config::Env& env) {
  return config::cache_file_path(env, std::filesystem::path("workers") / "cookbook-catalog.json");
}

std::optional<records::CookbookCatalog> read_cached_cookbook_catalog(const config::Env& env) {
  const std::optional<std::string> bytes = config::read_cache_file(cookbook_catalog_cache_path(env), kMaxCacheBytes);
  if (!bytes) return std::nullopt;
  auto catalog = records::read_bytes<records::CookbookCatalog>(*bytes);
  // Bytes that do not read as a catalogue also give nothing, so completion offers no candidates.
  if (!catalog) return std::nullopt;
  return std::move(*catalog);
}

void write_cached_cookbook_catalog(const std::optional<std::filesystem::path>& path,
                                   const records::CookbookCatalog& catalog) {
  Result<std::string> text = records::to_compact(catalog);
  // If serialisation fails, nothing is written.
  if (!text) return;
  config::write_cache_file(path, *text);
}

std::vector<cli::Candidate> complete_worker_template_ids(std::string_view current, const config::Env& env) {
  // Once the text contains "://", a URL is being typed and no IDs are offered.
  if (current.find("://") != std::string_view::npos) return {};
  return candidates(
      current, env, [](std::string_view kind) { return starts_with(kind, "worker-"); },
      "brivel-cookbook Worker template");
}

std::vector<cli::Candidate> complete_custom_block_template_ids(std::string_view current, const config::Env& env) {
  return candidates(
      current, env, [](std::string_view kind) { return kind == "worker-custom-block"; },
      "brivel-cookbook Custom Block template");
}

}  // namespace brv::templates
