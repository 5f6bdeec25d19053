#include "commands/files/files_tree.h"

#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "commands/files/file_upload_print.h"
#include "commands/files/stdin_upload.h"
#include "commands/files/upload_names.h"
#include "commands/public_api_session.h"
#include "output/progress_bar.h"
#include "public_api/multipart_upload.h"
#include "public_api/request.h"
#include "public_api/response.h"
#include "public_api/upload_content_type.h"
#include "text/path_segment.h"

namespace brv::commands::files {

namespace {

// The platform fetches the file itself: one request, nothing read from stdin.
Status create_from_external_url(Context& ctx, const CreateArgs& args, const PublicApiClient& api) {
  std::optional<std::string> name = args.filename;
  if (!name) name = external_url_file_name(*args.external_url);
  if (!name && args.content_type) name = public_api::upload_file_name_for_type(*args.content_type);
  const std::optional<std::string> type = external_upload_content_type(args.content_type, name);

  nlohmann::json body = nlohmann::json::object();
  body["mode"] = "external_url";
  body["external_url"] = *args.external_url;
  if (name) body["filename"] = *name;
  if (type) body["content_type"] = *type;
  BRV_TRY(nlohmann::json created, public_api::create_file_upload(api.http, api.request("GET", ""), std::move(body)));
  return print_file_upload(ctx, created, args.output.json, args.output.plain);
}

// Standard input staged, then created, sent part by part and completed.
Status create_from_stdin(Context& ctx, const CreateArgs& args, const PublicApiClient& api) {
  BRV_TRY(StagedUpload staged, stage_stdin_upload(ctx));
  public_api::UploadBytes bytes;
  bytes.descriptor = staged.file.get();
  bytes.size = staged.size;
  bytes.file_name =
      default_upload_file_name(args.filename ? args.filename : stdin_file_name(ctx.stdin_fd()), staged.leading);
  bytes.content_type = public_api::resolve_upload_content_type(args.content_type, bytes.file_name, staged.leading);
  BRV_TRY(std::uint64_t part_size, public_api::multipart_part_size(bytes.size));

  const std::uint64_t part_count = public_api::multipart_part_count(bytes.size, part_size);
  BRV_TRY(std::string upload_id, public_api::create_multipart_upload(api.http, api.request("GET", ""), bytes, part_count));

  // The bar would tangle with a trace on the same stream.
  std::optional<output::ProgressBar> bar;
  if (!ctx.verbose() && !ctx.unsafe_verbose()) {
    bar = output::start_progress_bar(bytes.size, "Uploading", bytes.file_name, ctx.output_env(), ctx.stderr_fd());
  }
  Status sent = public_api::send_upload_parts(api.http, api.request("GET", ""), upload_id, bytes, part_size,
                                              [&bar](std::uint64_t accepted) {
                                                if (bar) bar->advance(accepted);
                                              });
  if (!sent) {
    if (bar) bar->abandon();
    return sent;
  }
  if (bar) bar->finish_and_clear();

  BRV_TRY(nlohmann::json completed, public_api::complete_multipart_upload(api.http, api.request("GET", ""), upload_id));
  return print_file_upload(ctx, completed, args.output.json, args.output.plain);
}

}  // namespace

Status run(Context& ctx, const CreateArgs& args) {
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  if (args.external_url) return create_from_external_url(ctx, args, api);
  return create_from_stdin(ctx, args, api);
}

Status run(Context& ctx, const GetArgs& args) {
  // The ID is one path segment whatever it holds: "a/b" or "x?y" cannot
  // reach another endpoint.
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  BRV_TRY(nlohmann::json record,
          api.send_json("GET", "/v1/file_uploads/" + text::percent_encode_path_segment(args.upload_id), std::nullopt,
                        "Failed to parse the file upload details"));
  return print_file_upload(ctx, record, args.output.json, args.output.plain);
}

Status run(Context& ctx, const ListArgs& args) {
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  BRV_TRY(nlohmann::json response,
          api.send_json("GET", "/v1/file_uploads", std::nullopt, "Failed to parse the file uploads list"));
  return print_file_upload_list(ctx, response, ctx.output_mode(args.output));
}

}  // namespace brv::commands::files
