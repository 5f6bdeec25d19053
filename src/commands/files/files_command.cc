#include "commands/files/files_command.h"

#include <nlohmann/json.hpp>

#include "commands/api_session.h"
#include "commands/context.h"
#include "commands/files/file_upload_print.h"
#include "commands/not_built.h"
#include "commands/run_leaf.h"
#include "config/environment.h"
#include "public_api/api_version.h"
#include "public_api/request.h"
#include "public_api/response.h"
#include "text/path_segment.h"

namespace brv::commands::files {

namespace {

// GET `path` of the public API, resolving the token, the version and the
// base URL in that order, each once, and reading the answer as JSON.
Result<nlohmann::json> get_public_json(Context& ctx, const std::optional<std::string>& brivel_version,
                                       std::string path, std::string_view read_context) {
  BRV_TRY(std::string token, api_token_for(ctx));
  const brv::api::HttpClient client = ctx.http();
  BRV_TRY(std::string version, public_api::resolve_api_version(brivel_version, client, ctx.env(), ctx.clock(),
                                                               ctx.stderr_stream()));
  public_api::PublicApiRequest request;
  request.path = std::move(path);
  request.base_url = config::public_api_base_url(ctx.env(), ctx.run_context().environment);
  request.version = std::move(version);
  request.token = std::move(token);
  request.trace = ctx.tracer();
  const brv::api::Tracer trace = request.trace;
  BRV_TRY(brv::api::OpenResponse response, public_api::send_public_api_request(client, std::move(request)));
  return public_api::read_json_response(std::move(response), read_context, trace);
}

}  // namespace

// Uploading is still to come.
Status run(Context& ctx, const CreateArgs&) { return not_built_error(ctx.command_path()); }

Status run(Context& ctx, const GetArgs& args) {
  // The ID is one path segment whatever it holds: "a/b" or "x?y" cannot
  // reach another endpoint.
  BRV_TRY(nlohmann::json record,
          get_public_json(ctx, args.brivel_version, "/v1/file_uploads/" + text::percent_encode_path_segment(args.upload_id),
                          "Failed to parse the file upload details"));
  return print_file_upload(ctx, record, args.output.json, args.output.plain);
}

Status run(Context& ctx, const ListArgs& args) {
  BRV_TRY(nlohmann::json response,
          get_public_json(ctx, args.brivel_version, "/v1/file_uploads", "Failed to parse the file uploads list"));
  return print_file_upload_list(ctx, response, ctx.output_mode(args.output));
}

Status run_files_command(Context& ctx, const FilesCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::files
