#pragma once

#include <cassert>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "error/expected.h"

namespace brv::cli {

// Why the parser stopped instead of producing matches.
enum class ErrorKind {
  DisplayHelp,     // -h, --help, `help <command>`: stdout, exit 0
  DisplayVersion,  // -V, --version: stdout, exit 0
  // A command that needs arguments was given none: its short help as a usage error.
  DisplayHelpOnMissingArgumentOrSubcommand,
  UnknownArgument,
  InvalidSubcommand,
  InvalidValue,      // not one of the possible values
  ValueValidation,   // refused by a value parser
  MissingValue,      // an option without its value
  UnexpectedValue,   // a value given to a flag (--json=true)
  ArgumentConflict,
  ArgumentRepeated,
  MissingRequiredArgument,
  MissingSubcommand,
  InvalidUtf8,
};

enum class Stream { Stdout, Stderr };

// The end of a parse that yields no matches: the text to print, where to
// print it and the exit code. Help and version go to standard output with
// exit code 0; everything else goes to standard error with exit code 2.
// The parser never prints; the caller prints text() and exits.
class ParseOutcome {
public:
  ParseOutcome(ErrorKind kind, std::string message, std::string text)
      : kind_(kind), message_(std::move(message)), text_(std::move(text)) {}

  ErrorKind kind() const { return kind_; }
  // The bare message of an error ("unrecognized subcommand 'tools'"); for
  // help and version the same as text().
  const std::string& message() const { return message_; }
  // Everything to print, ending with a line feed.
  const std::string& text() const { return text_; }
  bool is_help_or_version() const { return kind_ == ErrorKind::DisplayHelp || kind_ == ErrorKind::DisplayVersion; }
  Stream stream() const { return is_help_or_version() ? Stream::Stdout : Stream::Stderr; }
  int exit_code() const { return is_help_or_version() ? 0 : 2; }

private:
  ErrorKind kind_;
  std::string message_;
  std::string text_;
};

// A value or the outcome that stopped the parse (or a reader); BRV_TRY
// propagates the outcome.
template <typename T>
using ParseResult = Expected<T, ParseOutcome>;

// A reader's result as one alternative of a command enumeration (a
// std::variant of argument records); a reader error passes through unchanged.
template <typename Enumeration, typename T>
ParseResult<Enumeration> lift(ParseResult<T> result) {
  if (!result) return std::move(result).error();
  return Enumeration(std::in_place_type<T>, std::move(result).value());
}

// Reader fallbacks: errors a reader returns when the matches lack what its
// command defines. A full parse of the same tree never leads to them.
ParseOutcome missing_argument_error(std::string_view id);  // "the following required argument was not provided: <id>"
ParseOutcome missing_subcommand_error();                   // "a subcommand is required but one was not provided"
ParseOutcome unknown_subcommand_error(std::string_view name);  // "the subcommand '<name>' wasn't recognized"

}  // namespace brv::cli
