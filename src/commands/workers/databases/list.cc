/*
 * Implements `workers databases list`. It fetches the worker's database declarations and prints
 * them in one of three forms: JSON, tab-separated plain lines, or a padded table built by
 * databases_table. Server strings are sanitized before they are measured or printed.
 */
#include <algorithm>

#include "api/endpoint_calls.h"
#include "commands/workers/data_source_link.h"
#include "commands/workers/databases/databases_command.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/worker_text.h"
#include "output/json_print.h"
#include "output/server_text.h"

namespace brv::commands::workers::databases::list {
namespace {

// Pads text with spaces up to width and then always adds a two-space gutter; text longer than
// width is not cut.
void append_padded(std::string& out, const std::string& text, std::size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += "  ";
}

}  // namespace

// Works in two passes. The first sanitizes the keys and finds the widest key and type, starting
// from the header widths 3 and 4. The second writes the rows. Keys are stored sanitized so the
// padding matches the printed length; for example, keys "db" and "orders" give a key width of 6.
std::string databases_table(const std::vector<records::DatabaseDeclaration>& databases, std::string_view base_url) {
  std::vector<std::string> keys;
  std::size_t key_width = 3;
  std::size_t type_width = 4;
  for (const records::DatabaseDeclaration& database : databases) {
    keys.push_back(output::sanitize_server_text(database.key));
    key_width = std::max(key_width, keys.back().size());
    type_width = std::max(type_width, records::to_text(database.type).size());
  }
  std::string out;
  append_padded(out, "KEY", key_width);
  append_padded(out, "TYPE", type_width);
  out += "DATABASE\n";
  for (std::size_t i = 0; i < databases.size(); ++i) {
    const records::DatabaseDeclaration& database = databases[i];
    append_padded(out, keys[i], key_width);
    append_padded(out, std::string(records::to_text(database.type)), type_width);
    out += database.collection_id
               ? output::sanitize_server_text(data_source_url(base_url, *database.collection_id))
               : std::string("(not attached)");
    out += '\n';
  }
  return out;
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(config::ApiSession session, shared::resolve_session(ctx));
  const std::string base_url = session.base_url;
  const api::ApiClient client = shared::new_client(ctx, std::move(session));
  BRV_TRY(records::ListDatabasesResponse response, api::list_databases(client, worker_id));

  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    // JSON output is the databases array itself, not the whole response.
    return output::write_json_record(out, response.databases, "Failed to serialize databases");
  }
  if (mode == output::OutputMode::Plain) {
    std::string text;
    for (const records::DatabaseDeclaration& database : response.databases) {
      text += output::sanitize_server_text(database.key) + "\t" + std::string(records::to_text(database.type)) +
              "\t" + output::sanitize_server_text(database.collection_id.value_or("")) + "\n";
    }
    // In plain mode, an empty list prints nothing and still succeeds.
    return text.empty() ? Status() : ctx.write_stdout(text);
  }
  // In table mode, an empty list writes a note to stderr instead of a table with only headers.
  if (response.databases.empty()) {
    (void)ctx.stderr_stream().write("No databases declared for this worker.\n");
    return {};
  }
  return ctx.write_stdout(databases_table(response.databases, base_url));
}

}  // namespace brv::commands::workers::databases::list
