#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/api/api_args.h"
#include "commands/context.h"
#include "error/result.h"
#include "public_api/openapi_model.h"

// `brv api`: sends one request to the public REST API and writes its answer,
// or explains the API from its OpenAPI description (the command's help, the
// help of one endpoint, the endpoint index, an operation's reduced OpenAPI
// fragment or its Markdown documentation).
namespace brv::commands::api {

// Runs one `brv api` command line. Its help comes from the context
// (Context::long_help); the implicit body and `--data @-` are read from the
// context's standard input.
Status run(Context& ctx, const Args& args);

// The method of a request: `-X` in upper case (refused when it is not an
// HTTP method token), else POST with a body or a file, else GET.
Result<std::string> resolve_request_method(const std::optional<std::string>& method, bool has_body, bool has_file);

// The endpoint index as an aligned table with a header line, and as
// tab-separated lines without one.
std::string format_endpoint_table(const std::vector<public_api::OperationSummary>& index);
std::string format_endpoint_plain(const std::vector<public_api::OperationSummary>& index);

}  // namespace brv::commands::api
