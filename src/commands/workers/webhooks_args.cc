/*
 * Declares the command-line shape of `workers webhooks`: argument bindings for list and
 * verification, subcommand tables that map each name to a variant alternative, and completion of
 * webhook keys. Each augment function adds a table's rows to a parent command, and the matching
 * from_matches function reads parsed matches back through the same table, so the two stay in step.
 */
#include "commands/workers/webhooks_args.h"

#include "cli/subcommand_table.h"
#include "commands/shared/completion_context.h"
#include "commands/workers/common_args.h"
#include "completions/caches.h"
#include "completions/prefix_rule.h"
#include "completions/request_context.h"
#include "config/session.h"

namespace brv::commands::workers::webhooks {

// The webhook keys cached for the worker of "--worker-id" or of the
// project file, in the workers context's environment.
std::vector<cli::Candidate> complete_webhook_keys(std::string_view current) {
  // The words of the typed line give both the --worker-id value and the workers context, meaning
  // its project file and environment, that choose the key cache to read.
  const std::vector<std::string> words = completions::completion_context_words();
  const config::Env& env = completions::completion_env();
  const shared::WorkersCompletionContext context = shared::workers_completion_context(words, env);
  auto worker_id = config::resolve_worker_id(env, completions::option_value_from_words(words, "--worker-id"),
                                             context.project_file, config::kWorkersWorkerIdContext);
  // When no worker ID can be resolved, completion offers no candidates.
  if (!worker_id) return {};
  // Keeps only the cached keys that match what has been typed of the key so far.
  return completions::prefixed_candidates(completions::read_webhook_keys(env, context.environment, *worker_id),
                                          current);
}

cli::Bindings<list::Args> list::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, unchecked_worker_id_positional()),
      cli::bind(&Args::output, output_flags()),
  };
}

cli::Bindings<verification::Args> verification::Args::command_line() {
  return {
      cli::bind(&Args::key, cli::Arg::positional("key").required().completer(&complete_webhook_keys).help(
                                "The webhook capability key")),
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::output, output_flags()),
  };
}

// `enable` and `disable` read the same record; the row picks the alternative.
cli::Bindings<verification::Enable> verification::Enable::command_line() {
  return {cli::bind(&Enable::args, Args::command_line())};
}

cli::Bindings<verification::Disable> verification::Disable::command_line() {
  return {cli::bind(&Disable::args, Args::command_line())};
}

namespace {

// Each leaf row ties a name to the record type that becomes its VerificationCommand alternative;
// both rows share the standard environment help section.
constexpr cli::SubcommandRow<VerificationCommand> kVerificationRows[] = {
    cli::leaf<VerificationCommand, verification::Enable>("enable", [](cli::Command c) {
      return std::move(c)
          .about("Run synchronous verification for incoming requests")
          .after_long_help(standard_env_section());
    }),
    cli::leaf<VerificationCommand, verification::Disable>("disable", [](cli::Command c) {
      return std::move(c)
          .about("Skip synchronous verification and deliver POST requests asynchronously")
          .after_long_help(standard_env_section());
    }),
};
constexpr cli::SubcommandTable<VerificationCommand> kVerificationTable{kVerificationRows};

}  // namespace

cli::Command verification_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kVerificationTable);
}

cli::ParseResult<VerificationCommand> verification_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kVerificationTable);
}

namespace {

// `list` is a leaf read straight into list::Args. `verification` is a group: its builder adds
// enable and disable, and read_as wraps the result of verification_commands_from_matches as the
// WebhooksCommand alternative.
constexpr cli::SubcommandRow<WebhooksCommand> kWebhooksRows[] = {
    cli::leaf<WebhooksCommand, list::Args>("list", [](cli::Command c) {
      return std::move(c)
          .about("List webhook URLs for a worker")
          .alias("ls")
          .after_long_help(webhooks_list_env_section());
    }),
    {"verification",
     [](cli::Command c) {
       // The group's about is set here; its subcommand rows come from
       // verification_commands_augment.
       return cli::subcommand_group(verification_commands_augment(std::move(c)))
           .about("Enable or disable synchronous verification for a webhook");
     },
     cli::read_as<WebhooksCommand, &verification_commands_from_matches>},
};
constexpr cli::SubcommandTable<WebhooksCommand> kWebhooksTable{kWebhooksRows};

}  // namespace

cli::Command webhooks_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kWebhooksTable);
}

cli::ParseResult<WebhooksCommand> webhooks_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kWebhooksTable);
}

}  // namespace brv::commands::workers::webhooks
