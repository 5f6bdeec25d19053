/*
 * Constructors for DoctorCheck: a passed result never carries a hint, a warning may carry one, and
 * error_check turns a CliError into a warning using the error formatter's message and hint.
 */
#include "commands/doctor/doctor_check.h"

#include "error/hint.h"

namespace brv::commands::doctor {

DoctorCheck passed_check(std::string_view name, std::string detail) {
  return DoctorCheck{name, std::move(detail), std::nullopt, false};
}

DoctorCheck warning_check(std::string_view name, std::string detail, std::optional<std::string> hint) {
  return DoctorCheck{name, std::move(detail), std::move(hint), true};
}

DoctorCheck error_check(std::string_view name, const CliError& error) {
  return warning_check(name, error::fmt_cli_error(error), error::shown_hint(error));
}

}  // namespace brv::commands::doctor
