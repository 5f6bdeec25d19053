#include "commands/datasources/query_command.h"

#include <algorithm>
#include <functional>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/datasources/json_page_spool.h"
#include "commands/datasources/page_pipeline.h"
#include "commands/datasources/page_rendering.h"
#include "commands/shared/data_source_query.h"
#include "commands/shared/data_source_resolve.h"
#include "error/cli_error.h"
#include "json/response_outline.h"
#include "json/tape.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "public_api/request.h"
#include "public_api/request_url.h"
#include "public_api/response.h"
#include "text/path_segment.h"

namespace brv::commands::datasources {
namespace {

// What the page loop keeps: for the text forms each page's cells (a table
// needs every row for its widths, and the columns are the names of all
// pages), for JSON the page's text; both set aside as the pages arrive.
struct QueryPages {
  QueryPages(const Context& ctx, output::OutputMode mode)
      : mode(mode), rows(ctx, mode), spool(ctx, ctx.stdout_is_terminal()) {}

  output::OutputMode mode;
  std::uint64_t count = 0;
  std::optional<std::string> next_cursor;  // of the last page
  bool more = false;                       // more pages wait beyond what was printed
  PageRows rows;
  JsonPageSpool spool;

  // What the reading of a batch prepares for its taking: for JSON the text
  // of its pages (made on the reading threads, several at once).
  void prepare(PageBatch& batch) const {
    batch.text.clear();
    if (mode != output::OutputMode::Json) return;
    for_each_taken_page(batch, [&](json::Tape::Index page) { spool.render(batch.tape, page, batch.text); });
  }

  Status take(const PageBatch& batch) {
    if (mode == output::OutputMode::Json) return spool.add_rendered(batch.text, batch.count);
    Status taken;
    for_each_taken_page(batch, [&](json::Tape::Index page) {
      if (taken) taken = rows.take(batch.tape, page);
    });
    return taken;
  }

  template <class Each>
  static void for_each_taken_page(const PageBatch& batch, Each each) {
    std::size_t taken = 0;
    for (json::Tape::Index page = batch.results + 1; taken < batch.count; page = batch.tape.end(page), ++taken) {
      each(page);
    }
  }
};

// What one query request needs besides its body.
struct QueryTarget {
  const api::HttpClient& client;
  const shared::PublicApiTarget& api;
  std::string url;        // made once for every page
  const std::string& id;  // as the user named the target, for hints
};

constexpr std::string_view kQueryResponseContext = "Failed to parse the data source query response";
// A page of a hundred rows in one read from the connection.
constexpr std::size_t kPageReceiveBuffer = 128 * 1024;

// The body of the next page; `on_sent` runs once the request is on its way.
Status query_page(const QueryTarget& target, nlohmann::json request_body, std::string& body,
                  std::function<void()> on_sent) {
  public_api::PublicApiRequest request;
  request.method = "POST";
  request.url = target.url;
  request.body = std::move(request_body);
  request.version = target.api.version;
  request.token = target.api.token;
  request.trace = target.api.trace;
  request.on_sent = std::move(on_sent);
  request.receive_buffer = kPageReceiveBuffer;
  Result<api::OpenResponse> response = public_api::send_public_api_request(target.client, std::move(request));
  if (!response) return shared::hint_data_source_query_error(std::move(response).error(), target.id);
  BRV_TRY(body, public_api::read_response_body(std::move(response).value(), kQueryResponseContext, target.api.trace));
  return {};
}

json::ResponseOutline outline_of(const json::Tape& tape) {
  json::ResponseOutline outline;
  const json::Tape::Index root = tape.root();
  const json::Tape::Index results = tape.find(root, "results");
  if (tape.is(results, json::Tape::Kind::Array)) outline.results = tape.element_count(results);
  outline.has_more = tape.is(tape.find(root, "has_more"), json::Tape::Kind::True);
  const json::Tape::Index next = tape.find(root, "next_cursor");
  if (tape.is(next, json::Tape::Kind::String)) outline.next_cursor = std::string(tape.string(next));
  return outline;
}

// Reads the batch's body strictly.
Status read_batch(PageBatch& batch) {
  if (json::ReadStatus read = batch.tape.read(batch.body, json::Input::Bytes); !read) {
    return CliError::json(std::string(kQueryResponseContext), read.error().to_source());
  }
  batch.results = batch.tape.find(batch.tape.root(), "results");
  return {};
}

// Pages until `limit` are taken or the data source has no more. The next
// request goes out on the outline of a response (its page count, has_more
// and cursor) while the response is read strictly and its pages are taken
// (rendered or set aside, their JSON let go) beside it; a failure keeps
// its place, so the query ends with the error it would have met doing one
// thing after another. A server that asks for another page without a new
// cursor would make the loop read the same pages again; that ends the
// query with an error.
Status fetch_pages(const QueryTarget& target, const QueryArgs& args, const std::optional<nlohmann::json>& filter,
                   QueryPages& result, shared::PartialPropertiesCheck& partial) {
  using Step = PagePipeline::Step;
  std::vector<json::Tape::Index> keys;
  PagePipeline pipeline(
      [&result](PageBatch& batch) -> Status {
        if (!batch.read) {
          BRV_TRY_STATUS(read_batch(batch));
          if (outline_of(batch.tape) != batch.outline) {
            return error::api_error("The public API's query response could not be read consistently.");
          }
        }
        result.prepare(batch);
        return {};
      },
      [&](const PageBatch& batch) {
        if (partial.watching()) {
          QueryPages::for_each_taken_page(batch, [&](json::Tape::Index page) {
            const json::Tape::Index properties = batch.tape.find(page, "properties");
            if (batch.tape.is(properties, json::Tape::Kind::Object)) {
              keys.clear();
              batch.tape.members(properties, keys);
              partial.see_properties(keys.size());
            }
          });
        }
        return result.take(batch);
      });

  std::optional<std::string> cursor = args.start_cursor;
  std::set<std::string> followed;
  if (cursor) followed.insert(*cursor);
  bool has_more = true;
  while (has_more && result.count < args.limit && !pipeline.failed()) {
    const std::uint64_t page_size = std::min<std::uint64_t>(args.limit - result.count, kMaxPageSize);
    PageBatch& batch = pipeline.next();
    // The pages before are handed to the threads while this request is out.
    if (Status sent = query_page(target, shared::query_request_body(filter, page_size, args.sort, cursor), batch.body,
                                 [&pipeline] { pipeline.release(); });
        !sent) {
      pipeline.fail(batch.number, Step::Request, std::move(sent).error());
      break;
    }
    std::optional<json::ResponseOutline> outline = json::outline_response(batch.body);
    if (!outline) {
      // Not sure of its outline: the response is read here and now.
      if (Status read = read_batch(batch); !read) {
        pipeline.fail(batch.number, Step::Read, std::move(read).error());
        break;
      }
      batch.read = true;
      outline = outline_of(batch.tape);
    }
    batch.outline = *outline;
    // The rest of a page beyond the limit is cut off.
    batch.count = static_cast<std::size_t>(std::min<std::uint64_t>(outline->results, args.limit - result.count));
    result.count += batch.count;
    has_more = outline->has_more;
    result.next_cursor = outline->next_cursor;
    const std::size_t number = batch.number;
    pipeline.submit();
    cursor = result.next_cursor;
    if (!has_more || result.count >= args.limit) break;
    if (!cursor) {
      pipeline.fail(number, Step::After, error::api_error("The public API returned has_more without a next cursor."));
      break;
    }
    if (!followed.insert(*cursor).second) {
      pipeline.fail(number, Step::After, error::api_error("The public API returned a repeated query cursor."));
      break;
    }
  }
  BRV_TRY_STATUS(pipeline.finish());
  result.more = has_more || (result.count < args.limit && result.next_cursor.has_value());
  return {};
}

Status print_pages(Context& ctx, QueryPages& result) {
  output::StdoutLock out = ctx.lock_stdout();
  if (result.mode == output::OutputMode::Json) return result.spool.print(out, result.more, result.next_cursor);
  output::ColorStream err = ctx.stderr_stream().stream();
  if (result.count == 0) {
    if (result.mode == output::OutputMode::Table) (void)err.write("No pages found in this data source.\n");
    return {};
  }
  BRV_TRY_STATUS(result.rows.print(out));
  if (result.more && result.next_cursor) {
    (void)err.write(fmt::format("\nMore results available. Use --start-cursor {} to continue.\n",
                                output::sanitize_server_text(*result.next_cursor)));
  }
  return {};
}

}  // namespace

Status run(Context& ctx, const QueryArgs& args) {
  const api::HttpClient client = ctx.http();
  BRV_TRY(shared::PublicApiTarget api, shared::resolve_public_api_target(ctx, args.brivel_version, client));
  BRV_TRY(std::optional<nlohmann::json> filter, shared::read_filter_arg(args.filter, args.filter_file, ctx.stdin_fd()));

  Result<shared::ResolvedDataSource> resolved = shared::resolve_query_data_source(ctx, api.version, client, args.id);
  if (!resolved) return shared::hint_data_source_query_error(std::move(resolved).error(), args.id);
  BRV_TRY(nlohmann::json data_source,
          public_api::read_json_response(std::move(resolved.value().response),
                                         "Failed to parse the data source response", api.trace));
  const public_api::QueryPairs properties = shared::collect_filter_properties(data_source, api.version);

  Result<std::string> url = public_api::public_api_url(
      api.base_url, "/v1/data_sources/" + text::percent_encode_path_segment(resolved.value().data_source_id) + "/query",
      properties);
  if (!url) return shared::hint_data_source_query_error(std::move(url).error(), args.id);
  const QueryTarget target{client, api, std::move(url).value(), args.id};
  QueryPages result(ctx, ctx.output_mode(args.output));
  shared::PartialPropertiesCheck partial(data_source, api.version, properties.size());
  BRV_TRY_STATUS(fetch_pages(target, args, filter, result, partial));
  partial.warn(ctx);
  return print_pages(ctx, result);
}

}  // namespace brv::commands::datasources
