/*
 * Builds the argument bindings of the table and view commands, the shared help sections, and two
 * 64-bit number parsers that differ only in their lower bound. Both parsers go through read_u64,
 * which refuses text that read_unsigned rejects and values below the bound.
 */
#include "commands/ravo/shared_args.h"

#include <limits>

#include "commands/shared/ravo_completion.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_parsers.h"

namespace brv::commands::ravo {

namespace {

// The upper bound in the message is always the type's maximum, since no uint64 exceeds it: "0"
// with least 1 gives "0 is not in 1..=18446744073709551615".
ids::ParsedArg<std::uint64_t> read_u64(std::string_view text, std::uint64_t least) {
  auto parsed = shared::read_unsigned(text);
  if (!parsed) {
    // A parse failure keeps the message that unsigned_error_message picks for read_unsigned's
    // error.
    return ids::refuse_arg<std::uint64_t>(std::string(shared::unsigned_error_message(parsed.error())));
  }
  const std::uint64_t value = *parsed;
  if (value < least) {
    return ids::refuse_arg<std::uint64_t>(std::to_string(value) + " is not in " + std::to_string(least) +
                                                 "..=" +
                                                 std::to_string(std::numeric_limits<std::uint64_t>::max()));
  }
  return ids::ParsedArg<std::uint64_t>(value);
}

}  // namespace

// The table ID is required and positional, completed from the Ravo table IDs, and the output
// switches are the shared output flags.
cli::Bindings<TableArgs> TableArgs::command_line() {
  return {
      cli::bind(&TableArgs::table_id,
                cli::Arg::positional("table_id").required().completer(&shared::complete_ravo_table_ids).help("Table ID")),
      cli::bind(&TableArgs::output, shared::output_flags()),
  };
}

cli::Bindings<ViewArgs> ViewArgs::command_line() {
  return {
      cli::bind(&ViewArgs::view_id, cli::Arg::positional("view_id").required().help("View ID")),
      cli::bind(&ViewArgs::output, shared::output_flags()),
  };
}

// The rows appear in this order, with kEnvNameWidth given as the name width.
std::string ravo_env_section() {
  return cli::env_section(kEnvSectionTitle,
                          {kApiTokenRow, kBaseUrlRow, kExperimentsRow, kEnvRow, kKeyringRow, kWorkersConfigFileRow,
                           kWorkspaceIdRow},
                          kEnvNameWidth);
}

// The sections join in order: confirmation, retries, then the environment section shared by the
// ravo commands.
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

ids::ParsedArg<std::uint64_t> parse_positive_u64(std::string_view text) { return read_u64(text, 1); }

// With a least of 0, only parse errors are refused.
ids::ParsedArg<std::uint64_t> parse_u64(std::string_view text) { return read_u64(text, 0); }

}  // namespace brv::commands::ravo
