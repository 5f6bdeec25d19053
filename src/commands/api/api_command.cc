/*
 * Carries out a parsed `brv api` command line. run tries the forms in a fixed order: help (the
 * command's, or one endpoint's when PATH is given), the `ls` index, an error without PATH, the
 * docs page, the reduced fragment, and otherwise a request. Each explaining form first loads the
 * OpenAPI description through load_spec, sharing the run's single HTTP client. A request gathers
 * token, inputs and body, resolves the method, sends through the public API client and writes the
 * answer to stdout.
 */
#include "commands/api/api_command.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/http_types.h"
#include "api/trace.h"
#include "commands/api_session.h"
#include "commands/public_api_session.h"
#include "commands/shared/command_help.h"
#include "config/environment.h"
#include "error/cli_error.h"
#include "json/read_value.h"
#include "json/value_writer.h"
#include "output/output_mode.h"
#include "output/server_text.h"
#include "output/stdout_lock.h"
#include "output/table.h"
#include "public_api/api_path.h"
#include "public_api/api_version.h"
#include "public_api/body_sources.h"
#include "public_api/endpoint_index.h"
#include "public_api/request.h"
#include "public_api/request_items.h"
#include "public_api/response.h"

namespace brv::commands::api {

namespace {

namespace pa = public_api;

// Holds the stdout lock for both steps; the flush runs only after a successful write, and a
// failure of either becomes an io error carrying `failure_message`.
Status write_stdout(const Context& ctx, std::string_view bytes, std::string_view failure_message) {
  output::StdoutLock out = ctx.lock_stdout();
  IoStatus written = out.write(bytes);
  if (written) written = out.flush();
  if (!written) return CliError::io(std::string(failure_message), written.error());
  return {};
}

// The description, with the stale-copy warning when the download failed.
Result<nlohmann::json> load_spec(const Context& ctx, const brv::api::HttpClient& client) {
  // A stale description is still used; the warning goes out before any output is written.
  BRV_TRY(pa::FetchedSpec fetched, pa::fetch_openapi_spec(client, ctx.env(), ctx.clock()));
  if (fetched.stale) ctx.warning(pa::kStaleSpecWarning);
  return std::move(fetched.spec);
}

Status run_endpoint_help(const Context& ctx, const brv::api::HttpClient& client, const Args& args) {
  BRV_TRY(nlohmann::json spec, load_spec(ctx, client));
  const std::string path = pa::normalize_api_path(*args.path);
  const std::string docs_base = pa::docs_base_url(ctx.env());
  std::vector<pa::ResolvedOperation> operations;
  // With -X exactly one operation is chosen. Otherwise every operation of the path is listed and
  // an empty list is refused, so `operations` is never empty at front() below.
  if (args.method) {
    BRV_TRY(pa::ResolvedOperation chosen, pa::choose_operation_method(spec, path, args.method));
    operations.push_back(std::move(chosen));
  } else {
    BRV_TRY(operations, pa::resolve_operations_for_path(spec, path));
    if (operations.empty()) {
      return error::api_error_with_hint(fmt::format("OpenAPI path `{}` has no operations.", output::sanitize_server_text(path)),
                                        "Run `brv api ls` to inspect available endpoints.");
    }
  }
  const std::string path_template = operations.front().path;
  return ctx.write_stdout(pa::format_endpoint_help(path, path_template, operations, docs_base, ctx.output_env()));
}

Status run_index(const Context& ctx, const brv::api::HttpClient& client, const ListArgs& args) {
  BRV_TRY(nlohmann::json spec, load_spec(ctx, client));
  BRV_TRY(std::vector<pa::OperationSummary> index, pa::build_endpoint_index(spec));
  // Table leaves the switch for the write below, so each mode ends in one write; JSON is compact
  // with a trailing newline.
  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json:
      return write_stdout(ctx, pa::serialize_operation_summary_list_compact(index) + "\n",
                          "Failed to write JSON output");
    case output::OutputMode::Plain:
      return write_stdout(ctx, format_endpoint_plain(index), "Failed to write the endpoint index");
    case output::OutputMode::Table:
      break;
  }
  return write_stdout(ctx, format_endpoint_table(index), "Failed to write the endpoint index");
}

Status run_docs(const Context& ctx, const brv::api::HttpClient& client, const Args& args) {
  BRV_TRY(nlohmann::json spec, load_spec(ctx, client));
  BRV_TRY(pa::ResolvedOperation operation, pa::choose_operation_method(spec, *args.path, args.method));
  const std::string docs_base = pa::docs_base_url(ctx.env());
  // The markdown URL is derived from the chosen operation's method, path and operation object,
  // then fetched as text; the page is written once its docs-index preamble is stripped.
  BRV_TRY(std::string url,
          pa::docs_markdown_for_operation(docs_base, operation.method, operation.path, operation.operation));
  BRV_TRY(std::string page, pa::get_text(client, url, "Failed to fetch endpoint docs"));
  return write_stdout(ctx, pa::strip_docs_index_preamble(std::move(page)), "Failed to write the endpoint docs");
}

Status run_fragment(const Context& ctx, const brv::api::HttpClient& client, const Args& args) {
  BRV_TRY(nlohmann::json spec, load_spec(ctx, client));
  BRV_TRY(pa::ResolvedOperation operation, pa::choose_operation_method(spec, *args.path, args.method));
  BRV_TRY(nlohmann::json fragment, pa::build_reduced_fragment(spec, operation));
  return write_stdout(ctx, json::to_compact_text(fragment) + "\n", "Failed to write JSON output");
}

// Also true for an empty body, since all_of over no characters holds; vertical tab is not counted.
bool is_ascii_whitespace(std::string_view body) {
  return std::all_of(body.begin(), body.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; });
}

Status write_response(const Context& ctx, brv::api::OpenResponse response, const brv::api::Tracer& trace) {
  const std::optional<std::string> content_type = brv::api::trace_content_type(response.headers());
  brv::api::HttpResult<std::string> body = response.read_body();
  if (!body) return CliError::network("Failed to read the public API response body", body.error().source());
  trace.response_body(*body, content_type);
  // An empty or whitespace-only answer prints only the success message and nothing on stdout.
  if (is_ascii_whitespace(*body)) {
    ctx.success("Request completed");
    return {};
  }
  // Any content type containing "json", such as application/problem+json, is reparsed and written
  // compact with a newline; a body that fails to parse falls through and is written as received.
  if (content_type && content_type->find("json") != std::string::npos) {
    json::ReadResult<nlohmann::json> value = json::parse_value(*body, json::Input::Bytes);
    if (value) {
      return write_stdout(ctx, json::to_compact_text(*value) + "\n",
                          "Failed to write the public API response to stdout");
    }
  }
  return write_stdout(ctx, *body, "Failed to write the public API response to stdout");
}

Status run_request(Context& ctx, const Args& args) {
  const std::string path = pa::normalize_api_path(*args.path);
  // OAuth paths are checked before a token is looked up, so a refused path fails without needing
  // credentials.
  BRV_TRY_STATUS(pa::reject_oauth_path(path));
  BRV_TRY(std::string token, api_token_for(ctx));
  BRV_TRY(pa::InlineInputs inputs, pa::parse_api_inputs(args.inputs));
  std::optional<nlohmann::json> stdin_body;
  // Implicit stdin is read only when neither --data nor inline body inputs are present.
  if (!args.data && !inputs.body) {
    BRV_TRY(stdin_body, pa::read_stdin_body(ctx.stdin_is_terminal(), ctx.stdin_fd()));
  }
  // read_data_body gets the stdin descriptor so `--data @-` can read it; choose_request_body then
  // settles which of the three sources becomes the body.
  BRV_TRY(std::optional<nlohmann::json> data_body, pa::read_data_body(args.data, ctx.stdin_fd()));
  BRV_TRY(std::optional<nlohmann::json> body,
          pa::choose_request_body(std::move(stdin_body), std::move(data_body), std::move(inputs.body)));
  // The method depends on the chosen body and on --file, so it is resolved only after the body.
  BRV_TRY(std::string method, resolve_request_method(args.method, body.has_value(), args.file.has_value()));
  BRV_TRY(const PublicApiClient api, public_api_client_for(ctx, std::move(token), args.brivel_version));

  pa::PublicApiRequest request = api.request(std::move(method), path);
  request.query = std::move(inputs.query);
  request.headers = std::move(inputs.headers);
  request.body = std::move(body);
  request.file = args.file;
  BRV_TRY(brv::api::OpenResponse response, api.send(std::move(request)));
  return write_response(ctx, std::move(response), api.trace);
}

// The index as a listing: method, path and summary per operation.
output::Listing endpoint_listing(const std::vector<public_api::OperationSummary>& index) {
  output::Listing listing{{"METHOD", "PATH", "SUMMARY"}, {}};
  for (const auto& entry : index) listing.rows.push_back({entry.method, entry.path, entry.summary});
  return listing;
}

}  // namespace

Result<std::string> resolve_request_method(const std::optional<std::string>& method, bool has_body, bool has_file) {
  // Without -X the result is POST when there is a body or a file, else GET; for example, --file
  // alone gives POST.
  if (!method) return std::string(has_body || has_file ? "POST" : "GET");
  std::string upper = *method;
  // Only ASCII a to z are raised, so "patch" becomes "PATCH"; other bytes stay unchanged and must
  // pass is_token_char.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // An empty value, or one holding any character that is_token_char refuses, is reported with the
  // text as typed rather than the upper-cased copy.
  if (upper.empty() || !std::all_of(upper.begin(), upper.end(),
                                        [](char c) { return brv::api::is_token_char(static_cast<unsigned char>(c)); })) {
    return error::api_error_with_hint(fmt::format("Invalid HTTP method `{}`.", *method),
                                      "Use a standard method such as GET, POST, PATCH, PUT, or DELETE.");
  }
  return upper;
}

std::string format_endpoint_table(const std::vector<public_api::OperationSummary>& index) {
  return output::format_table(endpoint_listing(index));
}

std::string format_endpoint_plain(const std::vector<public_api::OperationSummary>& index) {
  return output::format_plain(endpoint_listing(index));
}

Status run(Context& ctx, const Args& args) {
  (void)ctx.run_context();
  // One client for every download and request of the run, without an
  // overall time limit.
  const brv::api::HttpClient client = ctx.http();
  // Help comes before every other form: with a PATH it shows that endpoint's help (honouring -X),
  // and without one the command's long help.
  if (args.help) {
    if (!args.path) return shared::print_long_help(ctx, {"api"}, "Failed to print `brv api` help");
    return run_endpoint_help(ctx, client, args);
  }
  if (args.command) {
    // ApiCommandLs is the variant's only alternative, so std::get cannot fail here.
    const ListArgs& list = std::get<ApiCommandLs>(*args.command).args;
    if (list.help) return shared::print_long_help(ctx, {"api", "ls"}, "Failed to print `brv api ls` help");
    return run_index(ctx, client, list);
  }
  if (!args.path) {
    return error::api_error_with_hint("`brv api` requires a path or subcommand.",
                                      "Run `brv api --help` to see the available forms.");
  }
  // --docs and --spec conflict on the command line, so at most one of them applies; with neither,
  // the request is sent.
  if (args.docs) return run_docs(ctx, client, args);
  if (args.spec) return run_fragment(ctx, client, args);
  return run_request(ctx, args);
}

}  // namespace brv::commands::api
