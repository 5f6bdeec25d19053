/*
 * Starts the workers terminal UI. It refuses a non-interactive session with a hint, resolves
 * credentials (signing in if there are none), and builds a client. It then passes standard input,
 * standard error, the environment, the clock and the color kind of standard error to run_tui.
 */
#include "commands/workers/tui.h"

#include <optional>
#include <utility>

#include "commands/shared/workers_prologue.h"
#include "output/color_stream.h"
#include "workers_ui/session/run_tui.h"

namespace brv::commands::workers::tui {

Status run(Context& ctx) {
  if (!shared::is_interactive(ctx)) return error::user_error_with_hint(kNotInteractive, kNotInteractiveHint);
  // The Warn notice is passed on for the case where signing in is needed.
  BRV_TRY(config::ApiSession session, shared::resolve_session_signing_in(ctx, std::nullopt, shared::SignInNotice::Warn));
  api::ApiClient client = shared::new_client(ctx, std::move(session));
  const brv::workers_ui::session::TuiSessionIo io{ctx.stdin_fd(), ctx.stderr_fd(), ctx.env(), ctx.clock(),
                                           output::color_kind(ctx.output_env(), output::StdStream::Err)};
  return brv::workers_ui::session::run_tui(io, std::move(client));
}

}  // namespace brv::commands::workers::tui

namespace brv::commands::workers {

Status run(Context& ctx, const Tui&) {
  // The environment check runs before the interactivity check.
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  return tui::run(ctx);
}

}  // namespace brv::commands::workers
