/*
 * Turns a `--template` value into a template source. An empty value or a catalogue ID goes through
 * the downloaded catalogue (catalogue_road). A repository URL goes through url_road, where a tree
 * URL's ref and path are split by probing the host. Each catalogue download also rewrites the
 * local catalogue cache. The workflow template needs an extra confirmation, given by flag or on a
 * terminal.
 */
#include "commands/shared/new_project/worker_template.h"

#include <fmt/core.h>

#include "api/exchange.h"
#include "output/prompt.h"
#include "records/record_reader.h"
#include "templates/catalog.h"
#include "templates/ref_probe.h"

namespace brv::commands::shared::new_project {

namespace {

constexpr char kCatalogNetworkHint[] = "Check your network connectivity and try again.";

// Accepts only ASCII letters, digits, "-" and "_"; an empty ID is refused.
bool valid_template_id(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

Result<templates::TemplateSource> catalogue_road(Context& ctx, const templates::TemplateHosts& hosts, std::string_view id) {
  BRV_TRY(const records::CookbookCatalog catalog, resolve_cookbook_template(ctx, templates::catalog_url(hosts)));
  return templates::find_cookbook_recipe(catalog, id, hosts.web_prefix);
}

Result<templates::TemplateSource> url_road(Context& ctx, const templates::TemplateHosts& hosts, const std::string& url) {
  // The URL is parsed first, so an invalid URL fails before any probe; its result is also the
  // answer whenever the tree form cannot be refined.
  BRV_TRY(templates::TemplateSource fallback, templates::parse_github_template_url(url, hosts.web_prefix));
  const std::vector<std::string> segments = templates::split_template_url(url, hosts.web_prefix);
  // A tree URL has owner, repository, "tree" and at least one more segment after the prefix. For
  // example "acme/tools/tree/main/api" has 5 segments.
  if (segments.size() < 5 || segments[2] != "tree") return fallback;

  templates::GithubTemplateRef ref;
  ref.owner = segments[0];
  ref.repository = templates::strip_git_suffix(segments[1]);
  const std::vector<std::string> rest(segments.begin() + 3, segments.end());
  // The probes use a client with their own time limit rather than the default one.
  const api::HttpClient client = ctx.http(std::chrono::milliseconds(templates::kRefProbeTimeout));
  BRV_TRY(const std::optional<templates::RefCandidate> found,
          templates::resolve_tree_ref(client, ctx.tracer(), hosts.archive_base, ref.owner, ref.repository, rest));
  if (!found) return fallback;

  ref.ref = found->full_ref;
  // `depth` is how many of `rest` the ref takes. For example, with rest [feature, x, templates,
  // api] and depth 2, the path becomes "templates/api".
  if (found->depth < rest.size()) {
    std::string path;
    for (std::size_t i = found->depth; i < rest.size(); ++i) {
      if (i > found->depth) path += '/';
      path += rest[i];
    }
    if (!templates::template_path_ok(path)) return templates::invalid_template_url_error(hosts.web_prefix);
    ref.path = std::move(path);
  }
  return templates::github_archive_url(hosts.web_prefix, ref);
}

}  // namespace

Result<records::CookbookCatalog> resolve_cookbook_template(Context& ctx, std::string_view url) {
  output::Spinner spinner = ctx.spinner("Resolving cookbook template...");
  api::HttpRequest request;
  request.url = std::string(url);
  api::HttpResult<api::OpenResponse> opened = api::exchange(ctx.http(), std::move(request), ctx.tracer());
  if (!opened) {
    return CliError::network("Failed to download brivel-cookbook catalog", opened.error().source(), kCatalogNetworkHint);
  }
  const std::uint16_t status = opened->status();
  // Any status outside 200–299 is an API error that carries the status.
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
  // The cache is rewritten before the spinner is finished, once the catalogue has parsed.
  templates::write_cached_cookbook_catalog(templates::cookbook_catalog_cache_path(ctx.env()), *catalog);
  spinner.finish_with_message("Cookbook template resolved");
  return std::move(*catalog);
}

Result<templates::TemplateSource> resolve_worker_template(Context& ctx, const templates::TemplateHosts& hosts,
                                               const std::optional<std::string>& template_value) {
  if (!template_value || template_value->empty()) return catalogue_road(ctx, hosts, kDefaultWorkerTemplate);
  const std::string& value = *template_value;
  // A value that starts with the web prefix is handled as a repository URL; a value shorter than
  // the prefix cannot match.
  if (value.compare(0, hosts.web_prefix.size(), hosts.web_prefix) == 0) return url_road(ctx, hosts, value);
  if (value.find("://") != std::string::npos) {
    return error::user_error_with_hint(
        "Worker templates must use a public GitHub URL.",
        "Use " + hosts.web_prefix + "<owner>/<repo> or a brivel-cookbook template ID such as duckdb-query.");
  }
  // The ID is checked before the catalogue is fetched, so a malformed ID costs no network request.
  if (!valid_template_id(value)) {
    return error::user_error_with_hint(
        "Invalid brivel-cookbook Worker template ID.",
        "Use a ready Worker ID from brivel-cookbook/catalog.json, such as duckdb-query.");
  }
  return catalogue_road(ctx, hosts, value);
}

Result<bool> confirm_workflows_alpha(Context& ctx, const std::optional<std::string>& template_value,
                                     bool already_confirmed) {
  // Only the exact value "workflow" needs confirming; every other value, and an earlier
  // confirmation, go on.
  if (!template_value || *template_value != kWorkflowTemplate || already_confirmed) return true;
  if (!ctx.interactive()) {
    return error::user_error_with_hint("The workflow template is in a private, closed alpha.",
                                       "Confirm the user's access, then pass --user-is-in-workflows-alpha.");
  }
  // The question defaults to no, so just pressing Enter declines.
  return output::confirm("Are you in the private workflows alpha?", false, ctx.prompt_terminal());
}

}  // namespace brv::commands::shared::new_project
