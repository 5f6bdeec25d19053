#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error/cli_error.h"

// One finding of `brv doctor`, and the fixed names of the checks in the
// order their results can appear.
namespace brv::commands::doctor {

inline constexpr std::string_view kCliVersionCheck = "CLI version";
inline constexpr std::string_view kConfigCheck = "Config";
inline constexpr std::string_view kWorkersJsonCheck = "workers.json";
inline constexpr std::string_view kEnvironmentCheck = "Environment";
inline constexpr std::string_view kDefaultWorkspaceCheck = "Default workspace";
inline constexpr std::string_view kResolvedWorkspaceCheck = "Resolved workspace";
inline constexpr std::string_view kTokenSourceCheck = "Token source";
inline constexpr std::string_view kTokenStructureCheck = "Token structure";
inline constexpr std::string_view kWorkersAccessCheck = "Workers access";
inline constexpr std::string_view kPublicApiAccessCheck = "Public API access";
inline constexpr std::string_view kPendingLoginCheck = "Pending login";

inline constexpr std::string_view kLoginHint = "run `brv login` to authenticate";
inline constexpr std::string_view kReloginHint = "run `brv login` to re-authenticate";

struct DoctorCheck {
  std::string_view name;  // one of the names above
  std::string detail;     // may hold a hyperlink made by print_url
  std::optional<std::string> hint;
  bool warning = false;

  bool operator==(const DoctorCheck&) const = default;
};

DoctorCheck passed_check(std::string_view name, std::string detail);
DoctorCheck warning_check(std::string_view name, std::string detail,
                          std::optional<std::string> hint = std::nullopt);

// A check that met `error`: its message alone as the detail (never the
// causes), the hint the error renderer would show (the fixed keychain hint
// for a credential-store error), and a warning.
DoctorCheck error_check(std::string_view name, const CliError& error);

}  // namespace brv::commands::doctor
