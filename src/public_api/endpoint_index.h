#pragma once

// The endpoint index of the public API, the documentation links of its
// operations, and the endpoint help page of `brv api <PATH> --help`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "error/result.h"
#include "output/output_env.h"
#include "public_api/openapi_model.h"

namespace brv::public_api {

// Every operation of the description outside "/v1/oauth", by path, then
// method (byte order). Path items and operations that are not objects are
// left out.
Result<std::vector<OperationSummary>> build_endpoint_index(const nlohmann::json& spec);

// "[{...},...]": each summary as {"method","path","summary","tags",
// "operation_id"}, all present, in that order, no white space.
std::string serialize_operation_summary_list_compact(const std::vector<OperationSummary>& summaries);

struct DocsLinks {
  std::optional<std::string> reference;
  std::vector<std::string> guides;
};

// The page reference (its path only when it is an absolute URL), with ".md"
// appended when missing, joined to the base by exactly one "/".
std::string docs_url(std::string_view docs_base, std::string_view reference);

// "x-brivel-docs-ref" and "x-brivel-docs-guides" of the operation as URLs;
// blank and non-string entries are skipped.
DocsLinks operation_docs_links(std::string_view docs_base, const nlohmann::json& operation);

// The page that `--docs` fetches, or the error when the operation names none.
Result<std::string> docs_markdown_for_operation(std::string_view docs_base, std::string_view method,
                                                std::string_view path_template, const nlohmann::json& operation);

// The page without the documentation-index preamble that the docs host puts
// at the top (and the line feeds right after it).
std::string strip_docs_index_preamble(std::string page);

// "<title>:", bold and underlined when standard output is a terminal and
// NO_COLOR is absent.
std::string help_heading(std::string_view title, const output::OutputEnv& env);

// `indent` spaces, "<label>:" padded to `width`, two spaces, the value, "\n".
std::string help_row(std::size_t indent, std::string_view label, std::string_view value, std::size_t width);

// The endpoint help page for the request path, its template and the
// operations to show (in the order given).
std::string format_endpoint_help(std::string_view request_path, std::string_view path_template,
                                 const std::vector<ResolvedOperation>& operations, std::string_view docs_base,
                                 const output::OutputEnv& env);

}  // namespace brv::public_api
