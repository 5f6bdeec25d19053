/*
 * Checks that a project's installed dependencies can be packaged without anything outside the
 * project. has_local_dependency_specs scans parsed package.json or lockfile JSON for local and
 * workspace references. has_outside_links walks a directory tree for links that resolve outside a
 * root. check_self_contained_dependencies first runs that link scan on the project's node_modules,
 * then walks the dependency graph from the project's package.json: find_installed resolves each
 * name, and the result must stay inside node_modules. Every refusal is built by
 * ancestor_metadata_error, so the message names the ancestor metadata that was detected.
 */
#include "package_manager/dependency_checks.h"

#include <sys/stat.h>

#include <array>
#include <set>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "package_manager/fs_helpers.h"
#include "package_manager/package_json.h"
#include "platform/file_read.h"

namespace brv::package_manager {
namespace {

namespace fs = std::filesystem;
using Value = nlohmann::json;

bool is_local_spec(std::string_view text) {
  return text.starts_with("file:") || text.starts_with("link:") || text.starts_with("workspace:");
}

// stat follows links, so a package.json that links to a regular file counts; a dangling link or a
// directory does not.
bool is_regular_file_at(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether dependency `name`, listed under `field` of `document`, may be
// missing.
bool is_optional(const Value& document, std::string_view field, const std::string& name) {
  // A name listed under optionalDependencies is optional wherever else it appears, so a package in
  // both dependencies and optionalDependencies may be missing.
  if (field == "optionalDependencies") return true;
  auto optional = document.find("optionalDependencies");
  if (optional != document.end() && optional->is_object() && optional->contains(name)) return true;
  // peerDependenciesMeta is consulted only for peer dependencies.
  if (field != "peerDependencies") return false;
  auto meta = document.find("peerDependenciesMeta");
  if (meta == document.end() || !meta->is_object()) return false;
  auto entry = meta->find(name);
  if (entry == meta->end() || !entry->is_object()) return false;
  auto flag = entry->find("optional");
  // Only a JSON boolean true counts; the string "true" leaves the peer dependency required.
  return flag != entry->end() && flag->is_boolean() && flag->get<bool>();
}

// The installed directory of package `name` as Node resolves it from `dir`:
// `node_modules/<name>` holding a package.json in `dir` or the nearest
// ancestor that has one, never looking above `project_root` and never
// inside a `node_modules` directory itself.
std::optional<fs::path> find_installed(const fs::path& dir, const std::string& name, const fs::path& project_root) {
  // Trace for project /p and dir /p/node_modules/.pnpm/a@1/node_modules/a: it tries
  // .../a/node_modules/<name>, skips .../a@1/node_modules, tries
  // /p/node_modules/.pnpm/a@1/node_modules/<name>, and later /p/node_modules/<name>. It stops at
  // "/" because that is not within /p.
  fs::path current = dir;
  for (;;) {
    if (!is_within(current, project_root)) return std::nullopt;
    // Skips a directory named node_modules, so a path such as node_modules/node_modules/<name> is
    // never tried.
    if (current.filename() != "node_modules") {
      fs::path candidate = current / "node_modules" / name;
      if (is_regular_file_at(candidate / "package.json")) return candidate;
    }
    fs::path parent = current.parent_path();
    // An empty parent, or a parent equal to the path itself, means the filesystem root was passed.
    if (parent.empty() || parent == current) return std::nullopt;
    current = std::move(parent);
  }
}

// devDependencies is absent, so development dependencies of the project and of installed packages
// are never followed.
constexpr std::array<std::string_view, 3> kFollowedFields = {"dependencies", "optionalDependencies",
                                                             "peerDependencies"};

}  // namespace

bool has_local_dependency_specs(const Value& document) {
  // Uses an explicit stack of pointers into `document` instead of recursion, so deep nesting does
  // not grow the call stack. Visiting order does not matter, because the first hit returns.
  std::vector<const Value*> pending{&document};
  while (!pending.empty()) {
    const Value* value = pending.back();
    pending.pop_back();
    if (value->is_string()) {
      if (is_local_spec(value->get_ref<const std::string&>())) return true;
    } else if (value->is_array()) {
      for (const Value& item : *value) pending.push_back(&item);
    } else if (value->is_object()) {
      // A "workspaces" member at any depth counts, whatever its value.
      if (value->contains("workspaces")) return true;
      for (auto member = value->begin(); member != value->end(); ++member) {
        // Member names are tested as well as values, so a key such as "link:../lib" matches.
        if (is_local_spec(member.key())) return true;
        pending.push_back(&member.value());
      }
    }
  }
  return false;
}

Result<bool> has_outside_links(const fs::path& root, const fs::path& start) {
  std::error_code ec;
  // Open directories, innermost last: a depth-first walk in listing order.
  std::vector<fs::directory_iterator> open;
  // Each stack entry is an open directory listing; the back one is the directory currently being
  // read.
  open.emplace_back(start, ec);
  if (ec) return error::write_output_error(error_source(ec));
  while (!open.empty()) {
    fs::directory_iterator& listing = open.back();
    if (listing == fs::directory_iterator()) {
      open.pop_back();
      continue;
    }
    const fs::directory_entry entry = *listing;
    // The iterator advances before any emplace_back. Pushing may reallocate `open`, which leaves
    // `listing` dangling.
    listing.increment(ec);
    if (ec) return error::write_output_error(error_source(ec));
    // symlink_status does not follow the link, so links are recognised and never descended into.
    // is_directory on this status is false for a link to a directory.
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) return error::write_output_error(error_source(ec));
    if (fs::is_symlink(status)) {
      // canonical resolves the whole chain, so a link to another link that leads outside `root` is
      // still caught.
      const fs::path target = fs::canonical(entry.path(), ec);
      if (ec) return error::write_output_error(error_source(ec));
      // One escaping link ends the walk at once; the rest of the tree is not read.
      if (!is_within(target, root)) return true;
    } else if (fs::is_directory(status)) {
      open.emplace_back(entry.path(), ec);
      if (ec) return error::write_output_error(error_source(ec));
    }
  }
  return false;
}

Status check_self_contained_dependencies(const fs::path& project_dir, const PackageManagerDetection& detection) {
  std::error_code ec;
  // The canonical root makes the component-wise is_within checks compare resolved paths.
  const fs::path project_root = fs::canonical(project_dir, ec);
  if (ec) return error::write_output_error(error_source(ec));

  // Installed packages must lie inside the project's own node_modules.
  fs::path boundary = project_root / "node_modules";
  // is_directory follows links. A node_modules that links elsewhere is resolved below and refused
  // when it lands outside the project. When node_modules is absent, `boundary` keeps the
  // unresolved path.
  if (fs::is_directory(boundary, ec)) {
    fs::path modules = fs::canonical(boundary, ec);
    if (ec) return error::write_output_error(error_source(ec));
    if (!is_within(modules, project_root)) return ancestor_metadata_error(project_root, detection);
    // The link scan uses the resolved node_modules both as the root and as the start.
    BRV_TRY(bool outside, has_outside_links(modules, modules));
    if (outside) return ancestor_metadata_error(project_root, detection);
    // `boundary` takes the canonical form because the package directories compared with it are
    // canonical.
    boundary = std::move(modules);
  }

  // A worklist of package directories. `read` holds the ones already visited, so shared
  // dependencies and cycles (a needs b, b needs a) are read only once.
  std::vector<fs::path> pending{project_root};
  std::set<fs::path> read;
  while (!pending.empty()) {
    fs::path dir = std::move(pending.back());
    pending.pop_back();
    if (!read.insert(dir).second) continue;

    // Unlike read_package_manager_field, a missing or unreadable package.json here is an error,
    // the project's own included.
    platform::FileRead file = platform::read_file(dir / "package.json", kMaxPackageJsonBytes);
    if (!file.ok()) return error::write_output_error(file.failure());
    auto document = json::parse_value(file.content, json::Input::Bytes);
    if (!document) return CliError::json("Failed to read installed package.json", document.error().to_source());

    for (std::string_view field : kFollowedFields) {
      auto dependencies = document->find(field);
      if (dependencies == document->end() || !dependencies->is_object()) continue;
      for (auto dependency = dependencies->begin(); dependency != dependencies->end(); ++dependency) {
        const std::string& name = dependency.key();
        // Names resolve from the package's canonical directory, so each package finds the
        // dependencies installed beside it.
        std::optional<fs::path> installed = find_installed(dir, name, project_root);
        if (!installed) {
          if (is_optional(*document, field, name)) continue;
          return ancestor_metadata_error(project_root, detection);
        }
        // Resolving links before the check means a linked package is judged by where it really
        // lives. A workspace package at /p/packages/x lies inside /p but outside /p/node_modules,
        // so it is refused.
        fs::path package_dir = fs::canonical(*installed, ec);
        if (ec) return error::write_output_error(error_source(ec));
        if (!is_within(package_dir, boundary)) return ancestor_metadata_error(project_root, detection);
        pending.push_back(std::move(package_dir));
      }
    }
  }
  return {};
}

CliError ancestor_metadata_error(const fs::path& project_dir, const PackageManagerDetection& detection) {
  // The detected lockfile is named when there is one; otherwise the directory where the package
  // manager was recognised.
  const fs::path& metadata = detection.lockfile ? *detection.lockfile : detection.root;
  return error::user_error_with_hint(
      fmt::format("Cannot package workspace dependencies using ancestor package-manager metadata {}.",
                  metadata.string()),
      fmt::format("Prepare a standalone project with its own lockfile and self-contained node_modules in {}, then "
                  "retry --local-build.",
                  project_dir.string()));
}

}  // namespace brv::package_manager
