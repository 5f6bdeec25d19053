/*
 * Builds the reader-fallback errors. Each error's text is its message with "error: " in front and
 * a line feed at the end, without the usage line or the --help hint that the parser's own errors
 * carry. None of these kinds is help or version, so all of them exit with code 2.
 */
#include "cli/outcome.h"

namespace brv::cli {

namespace {

ParseOutcome reader_error(ErrorKind kind, std::string message) {
  std::string text = "error: " + message + "\n";
  return ParseOutcome(kind, std::move(message), std::move(text));
}

}  // namespace

ParseOutcome missing_argument_error(std::string_view id) {
  return reader_error(ErrorKind::MissingRequiredArgument,
                      "the following required argument was not provided: " + std::string(id));
}

ParseOutcome missing_subcommand_error() {
  return reader_error(ErrorKind::MissingSubcommand, "a subcommand is required but one was not provided");
}

ParseOutcome unknown_subcommand_error(std::string_view name) {
  return reader_error(ErrorKind::InvalidSubcommand, "the subcommand '" + std::string(name) + "' wasn't recognized");
}

}  // namespace brv::cli
