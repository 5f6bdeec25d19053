/*
 * Maps each kind to its program name; a value outside the enum falls back to npm.
 */
#include "package_manager/kind.h"

namespace brv::package_manager {

std::string_view program_name(PackageManagerKind kind) {
  switch (kind) {
    case PackageManagerKind::Npm:
      return "npm";
    case PackageManagerKind::Pnpm:
      return "pnpm";
  }
  return "npm";
}

}  // namespace brv::package_manager
