/*
 * Builds the sorted list of operations from an OpenAPI description and derives documentation links
 * and terminal help text from it. build_endpoint_index walks the paths object;
 * operation_docs_links turns an operation's docs reference and guides extension fields into
 * Markdown page URLs under a docs base, which docs_markdown_for_operation and format_endpoint_help
 * use. strip_docs_index_preamble removes a fixed index notice from the top of a fetched page.
 */
#include "public_api/endpoint_index.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "error/cli_error.h"
#include "ids/id_text.h"
#include "json/value_writer.h"
#include "output/hyperlinks.h"
#include "output/server_text.h"
#include "output/stdout_lock.h"
#include "output/style.h"
#include "public_api/api_path.h"
#include "public_api/api_version.h"
#include "public_api/request_url.h"
#include "text/ascii.h"

namespace brv::public_api {

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The path of an absolute URL (without query and fragment), or none when
// `text` is not one.
std::optional<std::string> absolute_url_path(std::string_view text) {
  const std::size_t colon = text.find(':');
  // No colon, or one at the start, means there is no scheme, so plain paths such as "/v1/pages"
  // keep their text.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // The scheme must start with a letter and then hold only letters, digits, "+", "-" or ".";
    // "c:" passes this check, "1x:" does not.
    if (!alpha && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return std::nullopt;
  }
  Result<std::string> parsed = parse_absolute_url(text);
  if (!parsed) return std::nullopt;
  std::string_view url = *parsed;
  std::size_t start = url.find(':') + 1;
  // With an authority ("//host"), the path starts at the next "/", "?" or "#", or is empty when
  // none follows.
  if (url.substr(start, 2) == "//") {
    const std::size_t slash = url.find_first_of("/?#", start + 2);
    start = slash == std::string_view::npos ? url.size() : slash;
  }
  std::size_t end = url.find_first_of("?#", start);
  if (end == std::string_view::npos) end = url.size();
  return std::string(url.substr(start, end - start));
}

std::string preamble() {
  // The notice is built from the default docs host, not the configured base, so only pages
  // carrying that exact text are stripped.
  return fmt::format(
      "> ## Documentation Index\n"
      "> Fetch the complete documentation index at: {}/llms.txt\n"
      "> Use this file to discover all available pages before exploring further.\n",
      kDefaultDocsBaseUrl);
}

}  // namespace

Result<std::vector<OperationSummary>> build_endpoint_index(const nlohmann::json& spec) {
  auto paths = spec.is_object() ? spec.find("paths") : spec.end();
  if (!spec.is_object() || paths == spec.end() || !paths->is_object()) {
    return error::api_error("OpenAPI spec is missing a top-level `paths` object.");
  }
  std::vector<OperationSummary> index;
  for (const auto& [path, item] : paths->items()) {
    // Paths under "/v1/oauth" are left out of the index, as are path items that are not objects.
    if (path.starts_with("/v1/oauth") || !item.is_object()) continue;
    for (const auto& [key, operation] : item.items()) {
      // Only keys that is_operation_key accepts and whose value is an object become entries, with
      // the method uppercased.
      if (!is_operation_key(key) || !operation.is_object()) continue;
      index.push_back(operation_summary(text::ascii_upper(key), path, operation));
    }
  }
  // A stable sort by path, then method, keeps the description's order for entries that tie on
  // both.
  std::stable_sort(index.begin(), index.end(), [](const OperationSummary& a, const OperationSummary& b) {
    if (a.path != b.path) return a.path < b.path;
    return a.method < b.method;
  });
  return index;
}

// The members are written by hand in a fixed order, with operation_id last, instead of the key
// order a JSON object would give.
std::string serialize_operation_summary_list_compact(const std::vector<OperationSummary>& summaries) {
  std::string out = "[";
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    const OperationSummary& s = summaries[i];
    if (i > 0) out += ',';
    out += "{\"method\":" + json::to_compact_text(s.method);
    out += ",\"path\":" + json::to_compact_text(s.path);
    out += ",\"summary\":" + json::to_compact_text(s.summary);
    out += ",\"tags\":" + json::to_compact_text(nlohmann::json(s.tags));
    out += ",\"operation_id\":" + json::to_compact_text(s.operation_id);
    out += '}';
  }
  out += ']';
  return out;
}

std::string docs_url(std::string_view docs_base, std::string_view reference) {
  std::string page = absolute_url_path(reference).value_or(std::string(reference));
  // ".md" is added only when missing, so "/ref/a.md" stays as it is.
  if (!ends_with(page, ".md")) page += ".md";
  std::string_view rest = page;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return std::string(trim_trailing_slashes(docs_base)) + "/" + std::string(rest);
}

DocsLinks operation_docs_links(std::string_view docs_base, const nlohmann::json& operation) {
  DocsLinks links;
  if (!operation.is_object()) return links;
  // Blank references and blank or non-string guides are skipped rather than producing a link.
  if (auto it = operation.find("x-brivel-docs-ref"); it != operation.end() && it->is_string()) {
    const std::string_view trimmed = ids::trim_white_space(it->get_ref<const std::string&>());
    if (!trimmed.empty()) links.reference = docs_url(docs_base, trimmed);
  }
  if (auto it = operation.find("x-brivel-docs-guides"); it != operation.end() && it->is_array()) {
    for (const nlohmann::json& guide : *it) {
      if (!guide.is_string()) continue;
      const std::string_view trimmed = ids::trim_white_space(guide.get_ref<const std::string&>());
      if (!trimmed.empty()) links.guides.push_back(docs_url(docs_base, trimmed));
    }
  }
  return links;
}

Result<std::string> docs_markdown_for_operation(std::string_view docs_base, std::string_view method,
                                                std::string_view path_template, const nlohmann::json& operation) {
  DocsLinks links = operation_docs_links(docs_base, operation);
  // Returns only the reference page URL; without one the error names the method and path, made
  // safe for a terminal.
  if (!links.reference) {
    return error::api_error_with_hint(
        fmt::format("OpenAPI operation `{} {}` is missing `x-brivel-docs-ref`.", output::sanitize_server_text(method),
                    output::sanitize_server_text(path_template)),
        "Use `brv api --spec` to inspect the raw operation metadata.");
  }
  return std::move(*links.reference);
}

std::string strip_docs_index_preamble(std::string page) {
  const std::string head = preamble();
  // A page that does not start with the exact notice comes back unchanged.
  if (page.size() < head.size() || page.compare(0, head.size(), head) != 0) return page;
  std::size_t end = head.size();
  while (end < page.size() && page[end] == '\n') ++end;
  page.erase(0, end);
  return page;
}

std::string help_heading(std::string_view title, const output::OutputEnv& env) {
  // Styling needs stdout to be a terminal and NO_COLOR to be absent.
  if (env.is_terminal(output::StdStream::Out) && !env.var("NO_COLOR")) {
    return fmt::format("{}{}:{}", output::style::kBoldUnderline, title, output::style::kReset);
  }
  return fmt::format("{}:", title);
}

std::string help_row(std::size_t indent, std::string_view label, std::string_view value, std::size_t width) {
  // The label with its colon is padded to `width`: help_row(2, "Path", "/v1", 12) gives two
  // spaces, "Path:" padded to 12 columns, two spaces and "/v1".
  return fmt::format("{}{:<{}}  {}\n", std::string(indent, ' '), std::string(label) + ":", width, value);
}

std::string format_endpoint_help(std::string_view request_path, std::string_view path_template,
                                 const std::vector<ResolvedOperation>& operations, std::string_view docs_base,
                                 const output::OutputEnv& env) {
  std::string out = help_heading("Endpoint Help", env) + "\n";
  // Every text taken from the description (and the path it was matched
  // against) is made safe for a terminal.
  using output::sanitize_server_text;
  out += help_row(2, "Path", sanitize_server_text(request_path), 12);
  if (request_path != path_template) out += help_row(2, "OpenAPI Path", sanitize_server_text(path_template), 12);
  out += "\n";
  out += help_heading("Methods", env) + "\n";
  // The method column is as wide as the longest sanitized method, so summaries line up.
  std::size_t method_width = 0;
  for (const ResolvedOperation& op : operations) {
    method_width = std::max(method_width, sanitize_server_text(op.method).size());
  }
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const ResolvedOperation& op = operations[i];
    const std::string method = sanitize_server_text(op.method);
    const std::string op_path = sanitize_server_text(op.path);
    std::string summary;
    if (op.operation.is_object()) {
      if (auto it = op.operation.find("summary"); it != op.operation.end() && it->is_string()) {
        summary = sanitize_server_text(it->get<std::string>());
      }
    }
    out += fmt::format("  {:<{}}  {}\n", method, method_width, summary);
    const DocsLinks links = operation_docs_links(docs_base, op.operation);
    // Each operation gets a Ref row, reading "unavailable" when it has no reference.
    out += help_row(4, "Ref",
                    links.reference ? output::print_url(sanitize_server_text(*links.reference), false, env)
                                    : "unavailable",
                    6);
    for (const std::string& guide : links.guides) {
      out += help_row(4, "Guide", output::print_url(sanitize_server_text(guide), false, env), 6);
    }
    // The Docs and Spec rows use the operation's template path together with its method.
    out += help_row(4, "Docs", fmt::format("brv api {} --docs -X {}", op_path, method), 6);
    out += help_row(4, "Spec", fmt::format("brv api {} --spec -X {}", op_path, method), 6);
    // A blank line separates operations but does not follow the last one.
    if (i + 1 < operations.size()) out += "\n";
  }
  out += "\n";
  out += help_heading("Environment Variables", env) + "\n";
  // The environment variable table is fixed text with labels padded to 24 columns.
  out += help_row(2, "BRIVEL_API_TOKEN", "Override the token used for authentication", 24);
  out += help_row(2, "BRIVEL_API_BASE_URL", "Base URL for public API requests", 24);
  out += help_row(2, "BRIVEL_API_DOCS_BASE_URL", "Base URL for OpenAPI and docs lookups", 24);
  out += help_row(2, "BRIVEL_API_VERSION", "Override the Brivel-Version header", 24);
  out += help_row(2, "BRIVEL_HOME", "Override the CLI state root for cache and config", 24);
  out += help_row(2, "BRIVEL_ENV", "Shared CLI environment selection", 24);
  return out;
}

}  // namespace brv::public_api
