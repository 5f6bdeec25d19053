/*
 * Prints the upgrade notice on standard error and records each release check in cache.json.
 * run_update_notice reads the cache and stops when no check is due. Otherwise it fetches the
 * latest version and compares it with the running version and with the last announced one. It then
 * writes the cache back with the check time and the announced version. print_update_notice only
 * formats the two lines.
 */
#include "commands/update/update_notice.h"

#include <string>

#include "commands/update/check_time.h"
#include "commands/shared/latest_version.h"
#include "commands/shared/release_host.h"
#include "config/update_cache.h"
#include "output/style.h"

namespace brv::commands::update {

void print_update_notice(output::StyledStream& stream, std::string_view latest, std::string_view current) {
  namespace style = output::style;
  (void)stream.write_pieces({style::kWarningLabel, "notice:", style::kReset,
                             " A new version of brv is available: ", latest, " (current: ", current, ")\n"});
  (void)stream.write_pieces({"  ", style::kDim, "Run `brv update` to upgrade", style::kReset, "\n"});
}

void run_update_notice(Context& ctx) {
  if (!ctx.stderr_is_terminal()) return;
  auto read = config::read_cache_json(ctx.env());
  if (!read) return;
  config::Cache cache = std::move(*read);
  // With no earlier check recorded in the cache, the check always goes ahead.
  if (cache.last_update_check && !update_check_due(cache.last_update_check->checked_at, ctx.clock())) return;

  auto latest = shared::fetch_latest_version(ctx, shared::release_base_url(ctx.env()));
  if (!latest) return;

  // Carries the version announced earlier forward, so that rewriting the cache keeps it even when
  // nothing new is shown.
  std::optional<std::string> notified;
  if (cache.last_update_check) notified = cache.last_update_check->notified_version;
  // A latest version equal to the one already announced is never announced again, however many
  // checks follow.
  const bool announced = notified && *notified == *latest;
  if (config::is_newer_version(*latest, shared::kCurrentVersion) && !announced) {
    output::StyledStream stream = ctx.stderr_stream();
    print_update_notice(stream, *latest, shared::kCurrentVersion);
    notified = *latest;
  }
  // Written whether or not a notice was printed, so the time of this check is kept; a failed write
  // is ignored.
  cache.last_update_check = config::LastUpdateCheck{unix_seconds_text(ctx.clock()), notified};
  (void)config::write_cache_json(ctx.env(), cache);
}

}  // namespace brv::commands::update
