/*
 * Renders the outcome of placing a custom block in the chosen output mode. For Json and Plain,
 * print_custom_block_result takes the stdout lock and writes either the record from result_value
 * or the line from plain_line. For Table, it leaves the switch and reports through ctx.success.
 * Server text is sanitized in plain and table output, while JSON carries the values as received.
 */
#include "commands/workers/custom_block/make_output.h"

#include <string>

#include <nlohmann/json.hpp>

#include "output/json_print.h"
#include "output/server_text.h"

namespace brv::commands::workers::custom_block {

namespace {

nlohmann::json result_value(const CustomBlockTarget& chosen, const CustomBlockResult& result) {
  nlohmann::json value = nlohmann::json::object();
  value["block_id"] = result.block_id;
  if (result.block_url) value["block_url"] = *result.block_url;
  value["definition_id"] = chosen.definition_id;
  value["key"] = chosen.key;
  if (result.parent) {
    // Only a PlainPage parent adds page members; a PlainBlock parent leaves the record without
    // them.
    if (const auto* page = std::get_if<PlainPage>(&*result.parent)) {
      value["page_id"] = page->id;
      value["page_url"] = page->url;
    }
  }
  return value;
}

std::string plain_line(const CustomBlockTarget& chosen, const CustomBlockResult& result) {
  // A missing link drops the fourth column entirely rather than leaving it empty, so a line has
  // three or four fields.
  std::string line = output::sanitize_server_text(chosen.key) + "\t" +
                     output::sanitize_server_text(chosen.definition_id) + "\t" +
                     output::sanitize_server_text(result.block_id);
  if (result.block_url) line += "\t" + output::sanitize_server_text(*result.block_url);
  return line + "\n";
}

}  // namespace

Status print_custom_block_result(Context& ctx, output::OutputMode mode, const CustomBlockTarget& chosen,
                                 const CustomBlockResult& result) {
  switch (mode) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_pretty(out, result_value(chosen, result), "Failed to serialize custom block result");
    }
    case output::OutputMode::Plain: {
      output::StdoutLock out = ctx.lock_stdout();
      error::SourcePtr failed = out.write(plain_line(chosen, result));
      // Flush runs only after a successful write, so the first error is the one wrapped.
      if (!failed) failed = out.flush();
      if (failed) return CliError::io("Failed to write custom block output", std::move(failed));
      return {};
    }
    case output::OutputMode::Table:
      break;
  }
  // Configuring an existing custom block in place yields neither link nor parent. Any result with
  // a link shows it, and a plain-block parent falls back to the block ID.
  if (!result.block_url && !result.parent) {
    ctx.success("Configured custom block: " + output::sanitize_server_text(result.block_id));
  } else if (result.block_url) {
    ctx.success("Made custom block: " + ctx.url_text(output::sanitize_server_text(*result.block_url), true));
  } else {
    ctx.success("Made custom block: " + output::sanitize_server_text(result.block_id));
  }
  return {};
}

}  // namespace brv::commands::workers::custom_block
