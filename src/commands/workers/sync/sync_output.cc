/*
 * Standard-error helpers for the sync subcommands: a raw write that keeps escape sequences, and
 * link text sanitized before the context renders it.
 */
#include "commands/workers/sync/sync_output.h"

#include "output/color_stream.h"
#include "output/server_text.h"

namespace brv::commands::workers::sync {

void write_stderr_raw(const Context& ctx, std::string_view text) {
  output::ColorStream raw(ctx.stderr_fd(), output::ColorKind::PassThrough);
  (void)raw.write(text);
}

std::string stderr_link_text(const Context& ctx, std::string_view url) {
  return ctx.url_text(output::sanitize_server_text(url), true);
}

LinkText stderr_links(const Context& ctx) {
  // The lambda holds ctx by reference, so it must not outlive that context.
  return [&ctx](std::string_view url) { return stderr_link_text(ctx, url); };
}

}  // namespace brv::commands::workers::sync
