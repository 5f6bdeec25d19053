#include "commands/ravo/shared_args.h"

#include <limits>

#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/value_parsers.h"

namespace brv::commands::ravo {

namespace {

ids::ParsedArg<std::uint64_t> read_u64(std::string_view text, std::uint64_t least) {
  auto parsed = shared::read_unsigned(text);
  if (auto* error = std::get_if<shared::UnsignedError>(&parsed)) {
    return ids::refuse_arg<std::uint64_t>(std::string(shared::unsigned_error_message(*error)));
  }
  const std::uint64_t value = std::get<std::uint64_t>(parsed);
  if (value < least) {
    return ids::refuse_arg<std::uint64_t>(std::to_string(value) + " is not in " + std::to_string(least) +
                                                 "..=" +
                                                 std::to_string(std::numeric_limits<std::uint64_t>::max()));
  }
  return ids::ParsedArg<std::uint64_t>(value);
}

}  // namespace

cli::Command output_args_augment(cli::Command command) { return shared::output_flags().declare(std::move(command)); }

cli::ParseResult<OutputArgs> output_args_from_matches(const cli::Matches& matches) {
  return shared::output_flags().read(matches);
}

cli::Command table_args_augment(cli::Command command) {
  return output_args_augment(std::move(command).arg(cli::Arg::positional("table_id")
                                                         .required()
                                                         .completer(&complete_ravo_table_ids)
                                                         .help("Table ID")));
}

cli::ParseResult<TableArgs> table_args_from_matches(const cli::Matches& matches) {
  TableArgs args;
  BRV_TRY(args.table_id, read_text(matches, "table_id"));
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command view_args_augment(cli::Command command) {
  return output_args_augment(std::move(command).arg(cli::Arg::positional("view_id").required().help("View ID")))
      .after_long_help(ravo_env_section());
}

cli::ParseResult<ViewArgs> view_args_from_matches(const cli::Matches& matches) {
  ViewArgs args;
  BRV_TRY(args.view_id, read_text(matches, "view_id"));
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

std::string ravo_env_section() {
  return cli::env_section(kEnvSectionTitle,
                          {kApiTokenRow, kBaseUrlRow, kExperimentsRow, kEnvRow, kKeyringRow, kWorkersConfigFileRow,
                           kWorkspaceIdRow},
                          kEnvNameWidth);
}

std::string deletion_after_help() {
  return cli::join_sections({
      cli::text_section("Confirmation:",
                        {
                            "Deletion is destructive. Without --yes it prompts with both IDs and",
                            "defaults to no; --json and --plain do not bypass the prompt. Piped, CI,",
                            "and agent callers have no terminal, so the command fails there unless",
                            "--yes is passed.",
                        }),
      cli::text_section("Retries:",
                        {
                            "If the response is lost the outcome is unknown. Re-read the resource",
                            "before retrying.",
                        }),
      ravo_env_section(),
  });
}

std::vector<cli::Candidate> complete_ravo_table_ids(std::string_view /*current*/) { return {}; }
std::vector<cli::Candidate> complete_ravo_related_collections(std::string_view /*current*/) { return {}; }
std::vector<cli::Candidate> complete_file_paths(std::string_view /*current*/) { return {}; }

ids::ParsedArg<std::uint64_t> parse_positive_u64(std::string_view text) { return read_u64(text, 1); }

ids::ParsedArg<std::uint64_t> parse_u64(std::string_view text) { return read_u64(text, 0); }

cli::ParseResult<std::string> read_text(const cli::Matches& matches, std::string_view id) {
  return cli::get_required<std::string>(matches, id);
}

cli::ParseResult<std::filesystem::path> read_path(const cli::Matches& matches, std::string_view id) {
  std::optional<std::filesystem::path> path = shared::get_path(matches, id);
  if (!path) return cli::missing_argument_error(id);
  return *std::move(path);
}

cli::Command group(cli::Command command) { return std::move(command).subcommand_required().arg_required_else_help(); }

}  // namespace brv::commands::ravo
