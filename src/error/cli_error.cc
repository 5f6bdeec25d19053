/*
 * Builds and inspects the program's single error type. The named constructors go through make,
 * which keeps a hint only for kinds with a hint slot; a few then set the exit code or the HTTP
 * status afterwards. Free functions map an error to its display text, its process exit code and
 * the form handed to the terminal UI, and all three switch on the kind.
 */
#include "error/cli_error.h"

#include <cstring>

#include <fmt/core.h>

namespace brv::error {

SourcePtr ErrorSource::from_errno(int code) {
  return make(fmt::format("{} (os error {})", std::strerror(code), code));
}

// A hint given to a kind without a slot is dropped silently, so make(Kind::Io, msg, "try X")
// yields no hint; the source is kept for every kind.
CliError CliError::make(Kind kind, std::string message, std::optional<std::string> hint, SourcePtr source) {
  CliError e(kind, std::move(message));
  if (e.has_hint_slot()) e.hint_ = std::move(hint);
  e.source_ = std::move(source);
  return e;
}

// The message stays empty; fmt_cli_error supplies the text for this kind.
CliError CliError::plan_insufficient() { return CliError(Kind::PlanInsufficient, ""); }

CliError CliError::network(std::string message, SourcePtr source, std::optional<std::string> hint) {
  return make(Kind::Network, std::move(message), std::move(hint), std::move(source));
}
CliError CliError::response_body(std::string message, SourcePtr source) {
  return make(Kind::ResponseBody, std::move(message), std::nullopt, std::move(source));
}
CliError CliError::response_json(std::string message, SourcePtr source) {
  return make(Kind::ResponseJson, std::move(message), std::nullopt, std::move(source));
}
CliError CliError::csv(std::string message, SourcePtr source) {
  return make(Kind::Csv, std::move(message), std::nullopt, std::move(source));
}
CliError CliError::message(std::string message) { return make(Kind::Message, std::move(message)); }
CliError CliError::io(std::string message, SourcePtr source) {
  return make(Kind::Io, std::move(message), std::nullopt, std::move(source));
}
CliError CliError::io_with_hint(std::string message, std::string hint, SourcePtr source) {
  return make(Kind::IoWithHint, std::move(message), std::move(hint), std::move(source));
}
CliError CliError::json(std::string message, SourcePtr source) {
  return make(Kind::Json, std::move(message), std::nullopt, std::move(source));
}
CliError CliError::keychain(std::string message, SourcePtr source) {
  return make(Kind::Keychain, std::move(message), std::nullopt, std::move(source));
}
// The code goes into code_, which exit_code returns through carried_code for this kind.
CliError CliError::exit(std::string message, std::int32_t code, std::optional<std::string> hint) {
  CliError e = make(Kind::Exit, std::move(message), std::move(hint));
  e.code_ = code;
  return e;
}
// status_ is read by is_not_found (404), and error_text_for_tui copies it only for Api errors.
CliError CliError::api_with_status(std::string message, std::optional<std::uint16_t> status,
                                   std::optional<std::string> hint) {
  CliError e = make(Kind::Api, std::move(message), std::move(hint));
  e.status_ = status;
  return e;
}

// Keychain has no slot, so error_text_for_tui gives it kKeychainHint instead of a stored hint.
bool CliError::has_hint_slot() const {
  switch (kind_) {
    case Kind::Usage:
    case Kind::Auth:
    case Kind::Api:
    case Kind::Network:
    case Kind::User:
    case Kind::IoWithHint:
    case Kind::Exit:
      return true;
    default:
      return false;
  }
}

CliError CliError::with_hint(std::string hint) && {
  if (has_hint_slot()) hint_ = std::move(hint);
  return std::move(*this);
}

// Copies the error, then applies the moving overload to the copy, leaving this one unchanged.
CliError CliError::with_hint(std::string hint) const& { return CliError(*this).with_hint(std::move(hint)); }

CliError usage_error(std::string message) { return CliError::make(CliError::Kind::Usage, std::move(message)); }
CliError auth_error(std::string message, std::string hint) {
  return CliError::make(CliError::Kind::Auth, std::move(message), std::move(hint));
}
CliError api_error(std::string message) { return CliError::make(CliError::Kind::Api, std::move(message)); }
CliError api_error_with_hint(std::string message, std::string hint) {
  return CliError::make(CliError::Kind::Api, std::move(message), std::move(hint));
}
CliError user_error_with_hint(std::string message, std::string hint) {
  return CliError::make(CliError::Kind::User, std::move(message), std::move(hint));
}
CliError write_output_error(SourcePtr io_error) { return CliError::io("Failed to write output", std::move(io_error)); }
// Built with an empty message and no hint so that is_child_exit recognises it.
CliError child_exit(std::int32_t code) { return CliError::exit(std::string(), code); }
// All three conditions must hold: exit("", 3, "see log") carries a hint and is still rendered.
bool is_child_exit(const CliError& error) {
  return error.is(CliError::Kind::Exit) && error.message().empty() && !error.hint();
}

std::string fmt_cli_error(const CliError& error) {
  if (error.kind() == CliError::Kind::PlanInsufficient) return "workers plan insufficient";
  return error.message();
}

// Usage gives 2, Auth 4, server and network failures 5, and Exit its carried code (child_exit(7)
// exits 7); every other kind gives 1.
std::int32_t exit_code(const CliError& error) {
  using K = CliError::Kind;
  switch (error.kind()) {
    case K::Usage:
      return 2;
    case K::Auth:
      return 4;
    case K::Api:
    case K::PlanInsufficient:
    case K::Network:
    case K::ResponseBody:
    case K::ResponseJson:
      return 5;
    case K::Exit:
      return error.carried_code();
    default:
      return 1;
  }
}

// Exit is grouped with Api errors, while ResponseBody, ResponseJson and the I/O kinds fall to
// Other.
static TuiErrorKind tui_kind(CliError::Kind kind) {
  using K = CliError::Kind;
  switch (kind) {
    case K::Usage:
    case K::User:
      return TuiErrorKind::User;
    case K::Auth:
      return TuiErrorKind::Auth;
    case K::Api:
    case K::PlanInsufficient:
    case K::Exit:
      return TuiErrorKind::Api;
    case K::Network:
      return TuiErrorKind::Network;
    default:
      return TuiErrorKind::Other;
  }
}

// Takes the error by value. The hint comes from kKeychainHint for Keychain, and otherwise from the
// stored hint where the kind has a slot.
TuiErrorText error_text_for_tui(CliError error) {
  TuiErrorText text;
  text.message = fmt_cli_error(error);
  if (error.kind() == CliError::Kind::Keychain) {
    text.hint = kKeychainHint;
  } else if (error.has_hint_slot()) {
    text.hint = error.hint();
  }
  if (error.kind() == CliError::Kind::Api) text.status = error.status();
  text.kind = tui_kind(error.kind());
  return text;
}

}  // namespace brv::error
