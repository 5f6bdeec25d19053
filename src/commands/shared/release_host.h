#pragma once

#include <string>
#include <string_view>

#include "config/env.h"

// Where releases of brv come from, and the names of this build's release.
namespace brv::commands::shared {

// The release host. BRIVEL_RELEASE_BASE_URL (not shown in any help) points
// the program elsewhere, for tests.
inline constexpr char kReleaseBaseUrl[] = "https://releases.brivel.dev";
inline constexpr char kReleaseBaseUrlVariable[] = "BRIVEL_RELEASE_BASE_URL";

// This build's version and the release target it was built for.
inline constexpr std::string_view kCurrentVersion = BRV_VERSION;
inline constexpr std::string_view kReleaseTarget = BRV_TARGET;

std::string release_base_url(const config::Env& env);

// The names of the release of one version.
struct ReleaseNames {
  std::string tag;           // "v0.24.0"
  std::string archive_name;  // "brv-<target>.tar.gz"
  std::string archive_url;   // <base>/releases/<tag>/<archive_name>
  std::string checksum_url;  // archive_url + ".sha256"
  std::string member_path;   // "brv-<target>/brv", the program inside the archive
};

ReleaseNames release_names(std::string_view base_url, std::string_view version);

}  // namespace brv::commands::shared
