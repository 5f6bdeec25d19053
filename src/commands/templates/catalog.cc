/*
 * Fetches and caches the brivel-cookbook catalogue and turns a recipe ID into a template source.
 * resolve_cookbook_template downloads and parses the catalogue from a URL and stores a compact
 * copy in the cache. find_cookbook_recipe checks the catalogue version and then one recipe's kind,
 * status and path before building a GitHub archive URL. The completion helpers read only the
 * cached copy, so they offer IDs only after a catalogue has been fetched once. Cache reads and
 * writes never report errors: an unusable cache just means no completions.
 */
#include "commands/templates/catalog.h"

#include <fmt/core.h>

#include "api/exchange.h"
#include "commands/templates/template_hosts.h"
#include "config/dirs.h"
#include "package_manager/bounded_read.h"
#include "platform/atomic_write.h"
#include "records/record_reader.h"
#include "records/record_writer.h"
#include "text/utf8.h"

namespace brv::commands::templates {

namespace {

constexpr char kCatalogNetworkHint[] = "Check your network connectivity and try again.";
constexpr char kUseReadyHint[] = "Use a ready Worker ID from brivel-cookbook/catalog.json, such as duckdb-query.";
// A catalogue of a few hundred recipes is some kilobytes; the cache read
// refuses anything far beyond that.
constexpr std::size_t kMaxCacheBytes = 4 * 1024 * 1024;

// substr clamps, so a prefix longer than the text compares unequal. For example, ("ab", "abc")
// compares "ab" with "abc" and gives false.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Shared by both completers. kind_ok chooses which recipe kinds count, and only ready recipes
// whose ID starts with the typed text are offered.
std::vector<cli::Candidate> candidates(std::string_view current, const config::Env& env,
                                       bool (*kind_ok)(std::string_view), const char* help) {
  // A partial word that is not valid UTF-8 gives no candidates, and the cache is never read for
  // it.
  if (!text::is_valid_utf8(current)) return {};
  std::optional<records::CookbookCatalog> catalog = read_cached_cookbook_catalog(env);
  // A missing cache, or a version other than 1, gives no candidates, which matches the version
  // rule in find_cookbook_recipe.
  if (!catalog || catalog->version != 1) return {};
  std::vector<cli::Candidate> out;
  for (const records::CookbookRecipe& recipe : catalog->recipes) {
    if (kind_ok(recipe.kind) && recipe.status == "ready" && starts_with(recipe.id, current)) {
      out.push_back({recipe.id, help});
    }
  }
  return out;
}

}  // namespace

// Transport and body-read failures become network errors, a non-2xx reply becomes an API error
// that carries its status, and a body that does not parse becomes a JSON error.
Result<records::CookbookCatalog> resolve_cookbook_template(Context& ctx, std::string_view url) {
  output::Spinner spinner = ctx.spinner("Resolving cookbook template...");
  api::HttpRequest request;
  request.url = std::string(url);
  api::HttpResult<api::OpenResponse> opened = api::exchange(ctx.http(), std::move(request), ctx.tracer());
  if (!opened) {
    return CliError::network("Failed to download brivel-cookbook catalog", opened.error().source(),
                             kCatalogNetworkHint);
  }
  const std::uint16_t status = opened->status();
  // Any status outside 200 to 299 fails. For example, 404 gives 'Failed to download
  // brivel-cookbook catalog (HTTP 404)' carrying status 404.
  if (status < 200 || status > 299) {
    return CliError::api_with_status(fmt::format("Failed to download brivel-cookbook catalog (HTTP {})", status),
                                     status, kCatalogNetworkHint);
  }
  api::HttpResult<std::string> body = opened->read_body();
  if (!body) {
    return CliError::network("Failed to read brivel-cookbook catalog", body.error().source(), kCatalogNetworkHint);
  }
  auto catalog = records::read_bytes<records::CookbookCatalog>(*body);
  if (!catalog) {
    return CliError::json("Failed to parse brivel-cookbook catalog", catalog.error().to_source());
  }
  // A failed cache write is ignored, and the fetched catalogue is returned either way.
  write_cached_cookbook_catalog(cookbook_catalog_cache_path(ctx.env()), *catalog);
  spinner.finish_with_message("Cookbook template resolved");
  return std::move(*catalog);
}

Result<TemplateSource> find_cookbook_recipe(const records::CookbookCatalog& catalog, std::string_view id,
                                            std::string_view web_prefix) {
  // The version is checked here too, because a catalogue fresh from the download can carry any
  // version.
  if (catalog.version != 1) {
    return error::user_error_with_hint(
        fmt::format("Unsupported brivel-cookbook catalog version {}.", catalog.version), "Update brv and try again.");
  }
  // If the catalogue repeats an ID, the first recipe with that ID wins.
  const records::CookbookRecipe* found = nullptr;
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
  // Any kind starting with 'worker-' passes this test, including 'worker-custom-block'.
  if (!starts_with(found->kind, "worker-")) {
    return error::user_error_with_hint(fmt::format("Recipe '{}' is not a Worker template.", id), kUseReadyHint);
  }
  if (found->status != "ready") {
    return error::user_error_with_hint(fmt::format("Worker template '{}' is not ready.", id),
                                       "Choose another ready Worker ID from brivel-cookbook/catalog.json.");
  }
  // The recipe's path goes into the archive URL, so it must pass template_path_ok first.
  if (!template_path_ok(found->path)) {
    return error::user_error_with_hint(
        fmt::format("Worker template '{}' has an invalid path in brivel-cookbook.", id), "Update brv and try again.");
  }
  // The URL always points at the main branch of the catalogue's own repository, at the recipe's
  // path.
  return github_archive_url(web_prefix, GithubTemplateRef{kCatalogOwner, kCatalogRepository, "main", found->path});
}

// Returns none when config::cache_dir fails, and that turns off both cache reads and cache writes.
std::optional<std::filesystem::path> cookbook_catalog_cache_path(const config::Env& env) {
  Result<std::filesystem::path> dir = config::cache_dir(env);
  if (!dir) return std::nullopt;
  return *dir / "workers" / "cookbook-catalog.json";
}

std::optional<records::CookbookCatalog> read_cached_cookbook_catalog(const config::Env& env) {
  const std::optional<std::filesystem::path> path = cookbook_catalog_cache_path(env);
  if (!path) return std::nullopt;
  // A file larger than kMaxCacheBytes is refused, and any read or parse failure counts as no
  // cache.
  package_manager::FileBytes bytes = package_manager::read_regular_file(*path, kMaxCacheBytes);
  if (!bytes.ok()) return std::nullopt;
  auto catalog = records::read_bytes<records::CookbookCatalog>(*bytes.bytes);
  if (!catalog) return std::nullopt;
  return std::move(*catalog);
}

void write_cached_cookbook_catalog(const std::optional<std::filesystem::path>& path,
                                   const records::CookbookCatalog& catalog) {
  // A path with no parent directory is not written. A catalogue that fails to serialize is not
  // written either.
  if (!path || !path->has_parent_path()) return;
  Result<std::string> text = records::to_compact(catalog);
  if (!text) return;
  std::error_code ec;
  // Parent directories are created first, and an error here ends the write without a report.
  std::filesystem::create_directories(path->parent_path(), ec);
  if (ec) return;
  platform::AtomicWriteOptions options;
  // The written file gets mode 0644, and the result of the atomic write is then discarded.
  options.create_mode = 0644;
  (void)platform::write_file_atomically(*path, *text, options);
}

std::vector<cli::Candidate> complete_worker_template_ids(std::string_view current, const config::Env& env) {
  // Input containing '://' gets no ID candidates at all.
  if (current.find("://") != std::string_view::npos) return {};
  return candidates(
      current, env, [](std::string_view kind) { return starts_with(kind, "worker-"); },
      "brivel-cookbook Worker template");
}

// Only the exact kind 'worker-custom-block' is offered, a narrower set than the one
// complete_worker_template_ids offers.
std::vector<cli::Candidate> complete_custom_block_template_ids(std::string_view current, const config::Env& env) {
  return candidates(
      current, env, [](std::string_view kind) { return kind == "worker-custom-block"; },
      "brivel-cookbook Custom Block template");
}

}  // namespace brv::commands::templates
