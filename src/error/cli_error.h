#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "error/error_source.h"

namespace brv::error {

// The kind of error as the terminal UI groups them.
enum class TuiErrorKind { Auth = 0, Api = 1, Network = 2, User = 3, Other = 4 };

// The text form of an error handed to the terminal UI.
struct TuiErrorText {
  std::string message;
  std::optional<std::string> hint;
  std::optional<std::uint16_t> status;
  TuiErrorKind kind;
};

// The one error type of the program. A tagged union of fifteen variants; each
// variant uses a subset of the fields below (see has_hint_slot / source()).
class CliError {
public:
  enum class Kind {
    Usage,
    Auth,
    Api,
    PlanInsufficient,
    Network,
    ResponseBody,
    ResponseJson,
    Csv,
    Message,
    User,
    IoWithHint,
    Io,
    Json,
    Keychain,
    Exit,
  };

  // Field-by-field construction for the variants without a named constructor.
  static CliError make(Kind kind, std::string message, std::optional<std::string> hint = std::nullopt,
                       SourcePtr source = nullptr);
  static CliError plan_insufficient();
  static CliError network(std::string message, SourcePtr source, std::optional<std::string> hint = std::nullopt);
  static CliError response_body(std::string message, SourcePtr source);
  static CliError response_json(std::string message, SourcePtr source);
  static CliError csv(std::string message, SourcePtr source);
  static CliError message(std::string message);
  static CliError io(std::string message, SourcePtr source);
  static CliError io_with_hint(std::string message, std::string hint, SourcePtr source);
  static CliError json(std::string message, SourcePtr source);
  static CliError keychain(std::string message, SourcePtr source);
  static CliError exit(std::string message, std::int32_t code, std::optional<std::string> hint = std::nullopt);
  static CliError api_with_status(std::string message, std::optional<std::uint16_t> status,
                                  std::optional<std::string> hint = std::nullopt);

  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  const std::optional<std::string>& hint() const { return hint_; }
  std::optional<std::uint16_t> status() const { return status_; }
  // The source shown under --verbose; null for variants without one.
  const ErrorSource* source() const { return source_.get(); }
  const SourcePtr& source_ptr() const { return source_; }
  // The exit code carried by CliError::Exit.
  std::int32_t carried_code() const { return code_; }

  bool has_hint_slot() const;
  bool is(Kind k) const { return kind_ == k; }
  bool is_not_found() const { return kind_ == Kind::Api && status_ == 404; }

  // Sets (or replaces) the hint when the variant has a hint slot; otherwise
  // returns the error unchanged.
  CliError with_hint(std::string hint) &&;
  CliError with_hint(std::string hint) const&;

private:
  CliError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_;
  std::string message_;
  std::optional<std::string> hint_;
  std::optional<std::uint16_t> status_;
  SourcePtr source_;
  std::int32_t code_ = 0;
};

// Named constructors used throughout the program.
CliError usage_error(std::string message);
CliError auth_error(std::string message, std::string hint);
CliError api_error(std::string message);
CliError api_error_with_hint(std::string message, std::string hint);
CliError user_error_with_hint(std::string message, std::string hint);
CliError write_output_error(SourcePtr io_error);
// The exit code of a child program handed on as the program's own (a
// CliError::Exit without message or hint): the child has said what it had
// to say, so nothing is printed for it.
CliError child_exit(std::int32_t code);
// Whether `error` is such a hand-on: rendering it writes nothing.
bool is_child_exit(const CliError& error);

// "workers plan insufficient" for PlanInsufficient, the message otherwise.
std::string fmt_cli_error(const CliError& error);
std::int32_t exit_code(const CliError& error);
TuiErrorText error_text_for_tui(CliError error);

// The fixed hint shown with every credential-store error.
inline constexpr const char* kKeychainHint = "Set BRIVEL_KEYRING=0 to use file-based auth instead of the OS keychain.";

}  // namespace brv::error

namespace brv {
using error::CliError;
}  // namespace brv
