/*
 * Asks before a redeploy that could release databases bound to the worker's syncs. It prints a
 * warning and an explanation on stderr, lists every linked database URL once, and then asks a
 * yes/no question that defaults to no. A run that is not interactive fails before anything is
 * printed.
 */
#include "commands/workers/deploy/database_release.h"

#include <algorithm>

#include "output/prompt.h"
#include "output/server_text.h"
#include "output/style.h"

namespace brv::commands::workers::deploy {

Result<bool> confirm_database_release(Context& ctx, const std::vector<sync::SyncCollection>& links,
                                      const std::string& worker_id) {
  // The interactive check comes before the warning, so a scripted run gets only the error and its
  // hint.
  if (!ctx.interactive()) {
    return error::user_error_with_hint("Deploying this worker with linked databases requires confirmation.",
                                       "Use --yes to deploy without confirmation in a non-interactive environment.");
  }
  ctx.warning("This deploy may release linked databases.");

  output::StyledStream out = ctx.stderr_stream();
  (void)out.write_pieces({"  ", output::style::kDim,
                          "If this update stops declaring a linked database, Brivel releases it from\n"
                          "  sync control. Its data stays in place, its columns unlock, and you can\n"
                          "  attach it again later.",
                          output::style::kReset, "\n"});
  (void)out.write("  Linked databases:\n");
  // Several syncs can share one database. Sorting and then `unique` leave each URL once: for
  // example, links to B, A, B become A, B.
  std::vector<std::string> urls;
  for (const sync::SyncCollection& link : links) urls.push_back(link.database_link);
  std::sort(urls.begin(), urls.end());
  urls.erase(std::unique(urls.begin(), urls.end()), urls.end());
  for (const std::string& url : urls) {
    (void)out.write_pieces({"    ", ctx.url_text(output::sanitize_server_text(url), true), "\n"});
  }

  Result<bool> answer = output::confirm("Continue deploying worker " + worker_id + "?", false, ctx.prompt_terminal());
  if (!answer) return CliError::io("Failed to read confirmation", answer.error().source_ptr());
  // A successful answer passes through unchanged: true continues the deploy and false declines it.
  return answer;
}

}  // namespace brv::commands::workers::deploy
