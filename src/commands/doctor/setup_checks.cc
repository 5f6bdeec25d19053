/*
 * Builds the doctor's local set-up results from look-ups already made by the caller, and records
 * in SetupFindings what later checks reuse. config_check and workers_json_check write findings,
 * while the environment, default workspace and resolved workspace checks only read them, so the
 * writers must run first. Workspace IDs are shown through doctor_workspace_label with the cached
 * workspaces, when there are any.
 */
#include "commands/doctor/setup_checks.h"

#include "commands/doctor/workspace_label.h"
#include "config/version_compare.h"

namespace brv::commands::doctor {

namespace {

std::string_view workspace_source_text(config::WorkspaceSource source) {
  switch (source) {
    case config::WorkspaceSource::EnvironmentVariable:
      return "BRIVEL_WORKSPACE_ID";
    case config::WorkspaceSource::ProjectFile:
      return "workers.json";
    case config::WorkspaceSource::ConfigDefault:
      return "config default";
  }
  // This is reached only for a value outside the listed enumerators, and it gives the same text as
  // ConfigDefault.
  return "config default";
}

// A file's error as the Config result shows it: "<file>: <message>".
DoctorCheck config_file_error_check(std::string_view file, const CliError& error) {
  // error_check's hint and warning flag are kept; only the detail gains the file-name prefix.
  DoctorCheck check = error_check(kConfigCheck, error);
  check.detail = std::string(file) + ": " + check.detail;
  return check;
}

}  // namespace

DoctorCheck cli_version_check(const Result<std::string>& latest, std::string_view current) {
  const std::string version(current);
  // A failed fetch gives a warning without a hint, and the fetch error itself is not shown.
  if (!latest) return warning_check(kCliVersionCheck, "v" + version + " (could not check for updates)");
  // When is_newer_version reports the release ahead of current, the result is a warning with the
  // update hint. Otherwise current is reported as the latest.
  if (config::is_newer_version(*latest, current)) {
    return warning_check(kCliVersionCheck, "v" + version + " (v" + *latest + " available)",
                         "run `brv update` to upgrade");
  }
  return passed_check(kCliVersionCheck, "v" + version + " (latest)");
}

DoctorCheck config_check(const Result<std::filesystem::path>& dir, Result<config::GlobalConfig> config,
                         Result<config::WorkspacesCache> workspaces, SetupFindings& findings) {
  // Both fields are cleared first, so a reused findings never keeps values from an earlier call.
  findings.config.reset();
  findings.workspaces.reset();
  if (!dir) return error_check(kConfigCheck, dir.error());
  // The cache is stored before config.json's result is examined, so it survives a config.json
  // failure.
  if (workspaces) findings.workspaces = std::move(*workspaces);
  if (!config) return config_file_error_check("config.json", config.error());
  findings.config = std::move(*config);
  // A config.json error is reported first; a workspaces.json error shows only when config.json was
  // read without error.
  if (!workspaces) return config_file_error_check("workspaces.json", workspaces.error());
  // The detail of a passed result is the configuration directory's path.
  return passed_check(kConfigCheck, dir->string());
}

std::optional<DoctorCheck> workers_json_check(Result<std::optional<config::WorkersLocalConfig>> project,
                                              config::Environment environment, SetupFindings& findings) {
  // Cleared first, so a failed read or a missing file leaves project empty, and environment_check
  // then passes.
  findings.project.reset();
  if (!project) return error_check(kWorkersJsonCheck, project.error());
  // A missing project file gives no result at all.
  if (!*project) return std::nullopt;
  findings.project = std::move(**project);
  std::string detail = "environment: " + std::string(config::environment_text(findings.project->environment));
  if (findings.project->workspace_id) {
    detail += ", workspace: " + doctor_workspace_label(findings.workspaces, environment, *findings.project->workspace_id);
  }
  return passed_check(kWorkersJsonCheck, std::move(detail));
}

std::optional<DoctorCheck> environment_check(config::Environment environment, std::string_view url_text,
                                             const SetupFindings& findings) {
  if (environment == config::Environment::Prod) return std::nullopt;
  std::string text = std::string(config::environment_text(environment)) + " → " + std::string(url_text);
  // With no project file there is nothing to compare against, so the check passes.
  if (!findings.project || findings.project->environment == environment) {
    return passed_check(kEnvironmentCheck, std::move(text));
  }
  return warning_check(kEnvironmentCheck, text + " (workers.json specifies " +
                                              std::string(config::environment_text(findings.project->environment)) +
                                              ")");
}

DoctorCheck default_workspace_check(config::Environment environment, const SetupFindings& findings) {
  const std::string name(config::environment_text(environment));
  if (findings.config) {
    // The defaults are keyed by environment_text of the environment, not by the enum value.
    auto entry = findings.config->default_workspace_ids.find(name);
    if (entry != findings.config->default_workspace_ids.end()) {
      return passed_check(kDefaultWorkspaceCheck,
                          doctor_workspace_label(findings.workspaces, environment, entry->second));
    }
  }
  // A failed config.json read (findings.config empty) also lands here and is shown as no default.
  return warning_check(kDefaultWorkspaceCheck, "no default workspace for " + name + " environment",
                       std::string(kLoginHint));
}

DoctorCheck resolved_workspace_check(const Result<config::ResolvedWorkspace>& resolved,
                                     config::Environment environment, const SetupFindings& findings) {
  if (!resolved) return error_check(kResolvedWorkspaceCheck, resolved.error());
  return passed_check(kResolvedWorkspaceCheck, doctor_workspace_label(findings.workspaces, environment, resolved->id) +
                                                   " from " + std::string(workspace_source_text(resolved->source)));
}

}  // namespace brv::commands::doctor
