/*
 * Picks the release host's base URL and builds the names one version uses on it. The base URL
 * comes from an environment variable when that is set and not empty, else from a built-in default.
 */
#include "commands/update/release_host.h"

namespace brv::commands::update {

std::string release_base_url(const config::Env& env) {
  if (auto url = config::env_var_non_empty(env, kReleaseBaseUrlVariable)) return *url;
  return kReleaseBaseUrl;
}

ReleaseNames release_names(std::string_view base_url, std::string_view version) {
  ReleaseNames names;
  const std::string stem = "brv-" + std::string(kReleaseTarget);
  names.tag = "v" + std::string(version);
  names.archive_name = stem + ".tar.gz";
  // For base B and version "1.2.0": the tag is "v1.2.0", the archive URL is
  // "B/releases/v1.2.0/brv-<target>.tar.gz", the checksum URL is the same plus ".sha256", and the
  // member is "brv-<target>/brv".
  names.archive_url = std::string(base_url) + "/releases/" + names.tag + "/" + names.archive_name;
  names.checksum_url = names.archive_url + ".sha256";
  names.member_path = stem + "/brv";
  return names;
}

}  // namespace brv::commands::update
