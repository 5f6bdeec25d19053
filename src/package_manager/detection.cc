/*
 * Finds the package manager that governs a project by walking from its canonical directory up to
 * the first directory holding ".git", or up to the root. candidate_dirs builds that list once.
 * detect_package_manager runs the lockfile pass (look_for_lockfile) over every directory before
 * the field pass (look_for_field), so a lockfile far up beats a nearby "packageManager" field.
 * Strictness decides whether another package manager is an error or counts as npm.
 * detected_outside_project compares the found root with the project.
 */
#include "package_manager/detection.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "package_manager/fs_helpers.h"
#include "package_manager/package_json.h"

namespace brv::package_manager {
namespace {

namespace fs = std::filesystem;

// Pairs a lockfile name with the package manager it implies.
struct SupportedLockfile {
  std::string_view name;
  PackageManagerKind kind;
};

// In the order they are looked for in each directory.
constexpr std::array<SupportedLockfile, 3> kSupportedLockfiles = {{
    {"pnpm-lock.yaml", PackageManagerKind::Pnpm},
    {"npm-shrinkwrap.json", PackageManagerKind::Npm},
    {"package-lock.json", PackageManagerKind::Npm},
}};
// For these only existence is tested; leniently they yield npm with no lockfile path.
constexpr std::array<std::string_view, 3> kUnsupportedLockfiles = {"bun.lock", "bun.lockb", "yarn.lock"};

constexpr const char* kUnsupportedLockfileHint = "Use an npm or pnpm project and regenerate its lockfile before retrying.";
constexpr const char* kUnsupportedManagerHint = "Use npm or pnpm in package.json's packageManager field.";

// Matches exact names only; the version must already be stripped by package_manager_name, and
// "yarn" gives nothing.
std::optional<PackageManagerKind> supported_kind(std::string_view name) {
  if (name == "pnpm") return PackageManagerKind::Pnpm;
  if (name == "npm") return PackageManagerKind::Npm;
  return std::nullopt;
}

// `dir` and its ancestors, nearest first, ending with the first directory
// that holds ".git" or with the root. A ".git" that cannot be inspected
// counts as absent.
std::vector<fs::path> candidate_dirs(const fs::path& dir) {
  std::vector<fs::path> out;
  fs::path current = dir;
  for (;;) {
    out.push_back(current);
    struct stat st {};
    // A ".git" file or directory both stop the walk, after the directory holding it has been
    // added, so the repository root is still searched.
    if (::stat((current / ".git").c_str(), &st) == 0) break;
    fs::path parent = current.parent_path();
    if (parent.empty() || parent == current) break;
    current = std::move(parent);
  }
  return out;
}

PackageManagerDetection detected(const fs::path& root, std::optional<fs::path> lockfile, PackageManagerKind kind) {
  PackageManagerDetection out;
  out.root = root;
  out.lockfile = std::move(lockfile);
  out.kind = kind;
  return out;
}

using Found = Result<std::optional<PackageManagerDetection>>;

// The first-pass look at one directory: its lockfiles and, when lenient, a
// field naming another package manager.
Found look_for_lockfile(const fs::path& dir, Strictness strictness) {
  for (const auto& lockfile : kSupportedLockfiles) {
    const fs::path path = dir / lockfile.name;
    struct stat st {};
    // Only ENOENT means absent; any other failure, such as EACCES, ends detection with an error.
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return CliError::io(fmt::format("Failed to inspect {}", lockfile.name), error::ErrorSource::from_errno(errno));
    }
    // stat follows links, so a link to a regular file is accepted. A directory with a lockfile
    // name is refused rather than skipped.
    if (!S_ISREG(st.st_mode)) {
      return CliError::make(CliError::Kind::User, fmt::format("{} must be a file.", lockfile.name));
    }
    // The first hit in array order wins, so pnpm-lock.yaml beats package-lock.json in the same
    // directory.
    return std::optional(detected(dir, path, lockfile.kind));
  }
  // Unsupported lockfiles are looked for only when the directory has no supported one, and any
  // file type counts.
  for (std::string_view name : kUnsupportedLockfiles) {
    struct stat st {};
    if (::stat((dir / name).c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return error::write_output_error(error::ErrorSource::from_errno(errno));
    }
    if (strictness == Strictness::Strict) {
      return error::user_error_with_hint(fmt::format("Unsupported package-manager lockfile '{}'.", name),
                                         kUnsupportedLockfileHint);
    }
    return std::optional(detected(dir, std::nullopt, PackageManagerKind::Npm));
  }
  if (strictness == Strictness::Lenient) {
    auto field = read_package_manager_field(dir);
    if (field && !supported_kind(package_manager_name(*field))) {
      return std::optional(detected(dir, std::nullopt, PackageManagerKind::Npm));
    }
  }
  return std::optional<PackageManagerDetection>();
}

// The second-pass look at one directory: its "packageManager" field.
Found look_for_field(const fs::path& dir, Strictness strictness) {
  auto field = read_package_manager_field(dir);
  // No readable field: the search moves on to the next ancestor.
  if (!field) return std::optional<PackageManagerDetection>();
  if (auto kind = supported_kind(package_manager_name(*field))) {
    return std::optional(detected(dir, std::nullopt, *kind));
  }
  if (strictness == Strictness::Strict) {
    return error::user_error_with_hint(fmt::format("Unsupported package manager '{}'.", *field),
                                       kUnsupportedManagerHint);
  }
  return std::optional<PackageManagerDetection>();
}

}  // namespace

Found detect_package_manager(const fs::path& dir, Strictness strictness) {
  std::error_code ec;
  // The canonical path makes `root` comparable with the canonical project directory in
  // detected_outside_project.
  const fs::path canonical = fs::canonical(dir, ec);
  if (ec) return error::write_output_error(error_source(ec));
  const std::vector<fs::path> candidates = candidate_dirs(canonical);

  for (const fs::path& candidate : candidates) {
    // Any error aborts the whole detection, even when a farther directory holds a lockfile.
    BRV_TRY(auto found, look_for_lockfile(candidate, strictness));
    if (found) return found;
  }
  for (const fs::path& candidate : candidates) {
    BRV_TRY(auto found, look_for_field(candidate, strictness));
    if (found) return found;
  }
  return std::optional<PackageManagerDetection>();
}

Result<PackageManagerKind> detect_package_manager_kind(const fs::path& dir) {
  BRV_TRY(auto found, detect_package_manager(dir, Strictness::Lenient));
  // Leniently, unsupported package managers are never errors; only lockfile inspection failures
  // and the canonical-path failure propagate.
  return found ? found->kind : PackageManagerKind::Npm;
}

Result<bool> detected_outside_project(const std::optional<fs::path>& root, const fs::path& project_dir) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(project_dir, ec);
  if (ec) return error::write_output_error(error_source(ec));
  // An exact path comparison: root /repo with project /repo/app gives true; a missing root gives
  // false.
  return root.has_value() && *root != canonical;
}

}  // namespace brv::package_manager
