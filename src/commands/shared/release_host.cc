/*
 * Picks the release host from BRIVEL_RELEASE_BASE_URL when it is set and non-empty, and the
 * built-in URL otherwise. It then derives the tag, archive, checksum and member names of one
 * version for this build's target.
 */
#include "commands/shared/release_host.h"

namespace brv::commands::shared {

std::string release_base_url(const config::Env& env) {
  if (auto url = config::env_var_non_empty(env, kReleaseBaseUrlVariable)) return *url;
  return kReleaseBaseUrl;
}

ReleaseNames release_names(std::string_view base_url, std::string_view version) {
  ReleaseNames names;
  std::string stem = "brv-";
  stem.append(kReleaseTarget);
  names.tag = "v";
  names.tag.append(version);
  names.archive_name = stem;
  names.archive_name.append(".tar.gz");
  // Example: base B, version 1.2.3 and target T give B/releases/v1.2.3/brv-T.tar.gz, and the
  // checksum URL appends .sha256 to that.
  names.archive_url.append(base_url).append("/releases/").append(names.tag).append("/").append(names.archive_name);
  names.checksum_url = names.archive_url;
  names.checksum_url.append(".sha256");
  names.member_path = stem;
  names.member_path.append("/brv");
  return names;
}

}  // namespace brv::commands::shared
