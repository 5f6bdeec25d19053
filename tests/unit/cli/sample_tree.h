/*
 * Builds a fresh brv root on each call of sample_tree, for tests to parse and render against. The
 * root needs a subcommand, and its groups nest further subcommands, down to sync state get. Small
 * helpers supply the pieces that several leaves reuse: the worker ID value check, the json/plain
 * flag pair that exclude each other, and the environment-variables epilogue. Subtrees are built
 * innermost first as locals and moved into their parents, so none of those locals may be used
 * after it is passed on.
 */
#pragma once

// A small command tree that uses every feature of the engine, shaped like
// brv's own: global options, groups that need a subcommand, hidden commands
// and aliases, positionals with a pass-through after "--", value checks,
// environment fallbacks, relations, usage overrides and epilogues.

#include <cstdint>
#include <map>
#include <string>

#include "cli/command.h"
#include "cli/epilogue.h"
#include "cli/parser.h"

namespace brv::cli::testing {

// Accepts exactly 36 characters, with '-' at indexes 8, 13, 18 and 23 and a hex digit of either
// case everywhere else. The loop stops at the first bad character because ok is part of its
// condition. The cast to unsigned char keeps isxdigit defined for bytes above 127. On success the
// text is returned as a std::string inside std::any; otherwise the message quotes the rejected
// text.
inline ValueResult worker_id_check(std::string_view text) {
  bool ok = text.size() == 36;
  for (std::size_t i = 0; ok && i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    ok = dash ? text[i] == '-' : std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
  }
  if (!ok) return Invalid{"Invalid worker ID `" + std::string(text) + "`. Expected a UUID."};
  return std::any(std::string(text));
}

// The conflict is declared on both flags, so the relation holds from either side no matter which
// one is given first.
inline Arg output_json() { return Arg::flag("json").help("Output as JSON").conflicts_with("plain"); }
inline Arg output_plain() {
  return Arg::flag("plain").help("Output as tab-separated values with no headers").conflicts_with("json");
}

// Rebuilt on each call. It is attached as long help both to `workers env set` and to `whoami`.
inline std::string workers_epilogue() {
  return env_section("Environment Variables:",
                     {{"BRIVEL_API_TOKEN", "API token for authentication (overrides keychain)"},
                      {"BRIVEL_ENV", "Environment to target: local, dev, stg, prod (same as --env)"}},
                     28);
}

inline Command sample_tree() {
  // set takes worker_id as an option while list takes it as a positional, and both go through
  // worker_id_check. pull pairs a defaulted --file with a no_file flag declared to conflict with
  // it.
  Command workers_env =
      Command("env")
          .about("Manage worker environment variables")
          .subcommand_required()
          .arg_required_else_help()
          .subcommand(Command("set")
                          .about("Set one or more environment variables for a worker")
                          .arg(Arg::option("worker_id").value_parser(worker_id_check).help("The ID of the worker"))
                          .arg(Arg::positional("vars").required().multiple().help("Environment variable pairs"))
                          .after_long_help(workers_epilogue()))
          .subcommand(Command("list")
                          .alias("ls")
                          .about("List environment variables for a worker")
                          .arg(Arg::positional("worker_id").value_parser(worker_id_check).help("The ID of the worker"))
                          .arg(output_json())
                          .arg(output_plain()))
          .subcommand(Command("unset")
                          .alias("delete")
                          .alias("rm")
                          .about("Unset an environment variable for a worker")
                          .arg(Arg::positional("key").required().help("The environment variable key to unset")))
          .subcommand(Command("pull")
                          .about("Pull remote environment variables into a local .env file")
                          .arg(Arg::option("file").default_value(".env").help("Path to the .env file to write"))
                          .arg(Arg::flag("no_file").conflicts_with("file").help("Print env vars to stdout")));

  // Hidden, like tools and completions. Under dev, port is limited to 1..65535 as a uint16, so 0
  // is rejected. The passthrough positional is last, multiple and raw, so it collects the trailing
  // words as given.
  Command customblocks =
      Command("customblocks")
          .about("Manage custom blocks")
          .hide()
          .subcommand_required()
          .arg_required_else_help()
          .subcommand(Command("quickstart")
                          .about("Build a template worker and download its source project")
                          .arg(Arg::positional("template")
                                   .required()
                                   .help("Custom block template ID")
                                   .completer([](std::string_view current) {
                                     // Offers each template ID that starts with the typed text. An
                                     // empty prefix yields all three, and "c" yields counter and
                                     // chart. substr clamps to the ID's length, so a longer input
                                     // such as "counters" matches nothing.
                                     std::vector<Candidate> out;
                                     for (const char* id : {"counter", "chart", "table"}) {
                                       if (std::string_view(id).substr(0, current.size()) == current) {
                                         out.push_back({id, "cookbook template"});
                                       }
                                     }
                                     return out;
                                   }))
                          .arg(Arg::positional("directory").help("Directory to create the project in"))
                          .arg(Arg::option("name").help("Worker name"))
                          .arg(output_json())
                          .arg(output_plain()))
          .subcommand(Command("dev")
                          .about("Run a local dev shell for the custom blocks in a worker")
                          .arg(Arg::positional("path").raw().help("Path to the worker directory [default: .]"))
                          .arg(Arg::option("port").value_parser(ranged<std::uint16_t>(1, 65535)).help("Port"))
                          .arg(Arg::flag("json").help("Output startup details as JSON"))
                          .arg(Arg::positional("passthrough").last().multiple().raw().help("Extra arguments"))
                          .after_long_help("With --json, read the startup record from stdout."));

  // Each level of sync and state needs a subcommand, and a bare group shows help. In get,
  // -c/--cursor requires --preview.
  Command sync = Command("sync")
                     .about("Manage worker syncs")
                     .subcommand_required()
                     .arg_required_else_help()
                     .subcommand(Command("state")
                                     .about("Manage syncable capability state")
                                     .subcommand_required()
                                     .arg_required_else_help()
                                     .subcommand(Command("get")
                                                     .about("Show a sync's state")
                                                     .arg(Arg::positional("key").required().help("The sync key"))
                                                     .arg(Arg::flag("preview").help("Preview only"))
                                                     .arg(Arg::option("cursor")
                                                              .short_name('c')
                                                              .requires_arg("preview")
                                                              .help("Cursor to start from"))));

  // Unlike the other groups, this one has no arg_required_else_help. database_key is required
  // unless data_source is present, and data_source conflicts with it, so detach is meant to take
  // exactly one of the two.
  Command databases =
      Command("databases")
          .about("Manage database declarations")
          .subcommand_required()
          .subcommand(Command("detach")
                          .about("Detach a database")
                          .arg(Arg::positional("database_key")
                                   .required_unless_present("data_source")
                                   .help("The database key"))
                          .arg(Arg::option("data_source").conflicts_with("database_key").help("Data source ID")));

  // list is also reachable as ls, and new as the hidden alias init. -t/--template may repeat.
  Command workers = Command("workers")
                        .about("Manage workers (Beta)")
                        .subcommand_required()
                        .arg_required_else_help()
                        .subcommand(Command("list").alias("ls").about("List workers").arg(output_json()).arg(
                            output_plain()))
                        .subcommand(Command("new").hidden_alias("init").about("Create a worker project").arg(
                            Arg::option("template").short_name('t').multiple().help("Template to start from")))
                        .subcommand(std::move(workers_env))
                        .subcommand(std::move(customblocks))
                        .subcommand(std::move(sync))
                        .subcommand(std::move(databases));

  // The usage line is fixed text rather than generated. token_file gives separate short and long
  // help, and client_id can fall back to BRIVEL_CLIENT_ID.
  Command tokens =
      Command("tokens")
          .about("Manage internal connection API tokens")
          .subcommand_required()
          .arg_required_else_help()
          .subcommand(
              Command("rotate")
                  .about("Exchange an internal connection's API token for a new one")
                  .override_usage("brv tokens rotate --client-id <ID> --private-key <PATH> [OPTIONS]")
                  .arg(Arg::option("client_id").value_name("ID").env("BRIVEL_CLIENT_ID").help("The client ID"))
                  .arg(Arg::option("token_file")
                           .value_name("PATH")
                           .help("Read the current token from this file")
                           .long_help("Read the current token from this file\n\nWithout it, the token comes from "
                                      "BRIVEL_API_TOKEN.")));

  // tools call has the same shape as the requirements test tree: built-in help is off and replaced
  // by a plain "help" flag. --data requires a name and conflicts with that flag, and the usage
  // text spans two lines.
  Command tools =
      Command("tools")
          .about("Call agent tools")
          .hide()
          .subcommand_required()
          .arg_required_else_help()
          .subcommand(Command("call")
                          .about("Call an agent tool")
                          .disable_help_flag()
                          .arg_required_else_help()
                          .override_usage("brv tools call <NAME> [--data <DATA>]\n       brv tools call <NAME> --help")
                          .arg(Arg::positional("name").help("Tool name"))
                          .arg(Arg::option("data").short_name('d').requires_arg("name").conflicts_with("help").help(
                              "JSON object input"))
                          .arg(Arg::flag("help").short_name('h').help("Show the tool's details")));

  // The global options reach every subcommand. --env is hidden, takes one of four values with long
  // aliases such as "staging", and falls back to BRIVEL_ENV. unsafe_verbose requires verbose.
  // workers_config_file is marked as a file value.
  return Command("brv")
      .version("0.23.35")
      .about("Brivel CLI (Beta)")
      .subcommand_required()
      .arg_required_else_help()
      .arg(Arg::option("env")
               .global()
               .hide()
               .env("BRIVEL_ENV")
               .possible_values({"local", PossibleValue("dev").alias("development"),
                                 PossibleValue("stg").alias("staging"), PossibleValue("prod").alias("production")})
               .help("Environment to use"))
      .arg(Arg::flag("verbose").short_name('v').global().help("Show full error details including source chains"))
      .arg(Arg::flag("unsafe_verbose").global().hide().requires_arg("verbose").help("Show un-redacted auth headers"))
      .arg(Arg::option("workers_config_file")
               .global()
               .value_kind(ValueKind::File)
               .env("BRIVEL_WORKERS_CONFIG_FILE")
               .help("Path to workers.json config file"))
      .subcommand(Command("whoami")
                      .about("Show the authenticated Brivel user")
                      .arg(output_json())
                      .arg(output_plain())
                      .arg(Arg::option("brivel_version")
                               .value_name("VERSION")
                               .env("BRIVEL_API_VERSION")
                               .help("Override the Brivel-Version header"))
                      .after_long_help(workers_epilogue()))
      .subcommand(Command("completions")
                      .about("Generate shell completions")
                      .hide()
                      .arg(Arg::positional("shell")
                               .required()
                               .possible_values({"bash", "elvish", "fish", "powershell", "zsh"})
                               .help("Shell to generate completions for")))
      .subcommand(std::move(tokens))
      .subcommand(std::move(tools))
      .subcommand(std::move(workers))
      .after_long_help(env_section("Environment Variables:",
                                   {{"NO_COLOR", "Disable color and automatic terminal hyperlinks"},
                                    {"BRIVEL_ENV", "Environment to target: local, dev, stg, prod (same as --env)"}},
                                   28));
}

}  // namespace brv::cli::testing
