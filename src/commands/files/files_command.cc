/*
 * Runs the files create, get and list subcommands against the public API. Each run first opens a
 * FilesFrame, which resolves the public API target once and keeps an HTTP client with a base GET
 * request. get and list copy that base, set the path and hand the parsed JSON to the print
 * functions. create branches on --external-url: an external upload is one JSON request, while a
 * stdin upload is staged, created as multipart, sent part by part with a progress bar, then
 * completed.
 */
#include "commands/files/files_tree.h"

#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "commands/files/file_upload_print.h"
#include "commands/files/stdin_upload.h"
#include "commands/files/upload_names.h"
#include "commands/shared/public_api_target.h"
#include "output/progress_bar.h"
#include "public_api/multipart_upload.h"
#include "public_api/request.h"
#include "public_api/response.h"
#include "public_api/upload_content_type.h"
#include "text/path_segment.h"

namespace brv::commands::files {

namespace {

// The client and the request context of a `files` command: the token, the
// version and the base URL, resolved in that order, each once.
struct FilesFrame {
  brv::api::HttpClient client;
  // A GET with an empty path, copied by callers that fill in the path; its trace is reused when
  // the reply is read.
  public_api::PublicApiRequest base;
};

Result<FilesFrame> open_files_frame(Context& ctx, const std::optional<std::string>& brivel_version) {
  brv::api::HttpClient client = ctx.http();
  // Resolving the target takes the client, so the client is built first and moved into the frame
  // only afterwards.
  BRV_TRY(shared::PublicApiTarget target, shared::resolve_public_api_target(ctx, brivel_version, client));
  return FilesFrame{std::move(client), shared::public_api_request(target, "GET", "")};
}

// GET `path` of the public API, read as JSON.
Result<nlohmann::json> get_public_json(Context& ctx, const std::optional<std::string>& brivel_version,
                                       std::string path, std::string_view read_context) {
  BRV_TRY(FilesFrame frame, open_files_frame(ctx, brivel_version));
  public_api::PublicApiRequest request = frame.base;
  request.path = std::move(path);
  BRV_TRY(brv::api::OpenResponse response, public_api::send_public_api_request(frame.client, std::move(request)));
  return public_api::read_json_response(std::move(response), read_context, frame.base.trace);
}

// The platform fetches the file itself: one request, nothing read from stdin.
Status create_from_external_url(Context& ctx, const CreateArgs& args, const FilesFrame& frame) {
  // The name falls back from --filename to the URL's last path segment, then to a name derived
  // from --content-type. It may stay empty, and the body then omits it.
  std::optional<std::string> name = args.filename;
  if (!name) name = external_url_file_name(*args.external_url);
  if (!name && args.content_type) name = public_api::upload_file_name_for_type(*args.content_type);
  // The type is the explicit one when it has a non-space character, else one looked up from the
  // name's extension.
  const std::optional<std::string> type = external_upload_content_type(args.content_type, name);

  nlohmann::json body = nlohmann::json::object();
  body["mode"] = "external_url";
  body["external_url"] = *args.external_url;
  if (name) body["filename"] = *name;
  if (type) body["content_type"] = *type;
  BRV_TRY(nlohmann::json created, public_api::create_file_upload(frame.client, frame.base, std::move(body)));
  return print_file_upload(ctx, created, args.output.json, args.output.plain);
}

// Standard input staged, then created, sent part by part and completed.
Status create_from_stdin(Context& ctx, const CreateArgs& args, const FilesFrame& frame) {
  BRV_TRY(StagedUpload staged, stage_stdin_upload(ctx));
  public_api::UploadBytes bytes;
  bytes.descriptor = staged.file.get();
  bytes.size = staged.size;
  // An explicit --filename wins over the name the stdin descriptor links to; with neither, a name
  // is made from the detected content type.
  bytes.file_name =
      default_upload_file_name(args.filename ? args.filename : stdin_file_name(ctx.stdin_fd()), staged.leading);
  bytes.content_type = public_api::resolve_upload_content_type(args.content_type, bytes.file_name, staged.leading);
  // The part size is chosen from the total size and can fail; the part count then follows from
  // both sizes.
  BRV_TRY(std::uint64_t part_size, public_api::multipart_part_size(bytes.size));

  const std::uint64_t part_count = public_api::multipart_part_count(bytes.size, part_size);
  BRV_TRY(std::string upload_id, public_api::create_multipart_upload(frame.client, frame.base, bytes, part_count));

  // The bar would tangle with a trace on the same stream.
  std::optional<output::ProgressBar> bar;
  if (!ctx.verbose() && !ctx.unsafe_verbose()) {
    bar = output::start_progress_bar(bytes.size, "Uploading", bytes.file_name, ctx.output_env(), ctx.stderr_fd());
  }
  Status sent = public_api::send_upload_parts(frame.client, frame.base, upload_id, bytes, part_size,
                                              [&bar](std::uint64_t accepted) {
                                                if (bar) bar->advance(accepted);
                                              });
  // A failed send abandons the bar instead of clearing it, and the multipart upload is never
  // completed.
  if (!sent) {
    if (bar) bar->abandon();
    return sent;
  }
  if (bar) bar->finish_and_clear();

  BRV_TRY(nlohmann::json completed, public_api::complete_multipart_upload(frame.client, frame.base, upload_id));
  return print_file_upload(ctx, completed, args.output.json, args.output.plain);
}

}  // namespace

Status run(Context& ctx, const CreateArgs& args) {
  BRV_TRY(FilesFrame frame, open_files_frame(ctx, args.brivel_version));
  // When --external-url is present, stdin is never read.
  if (args.external_url) return create_from_external_url(ctx, args, frame);
  return create_from_stdin(ctx, args, frame);
}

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

}  // namespace brv::commands::files
