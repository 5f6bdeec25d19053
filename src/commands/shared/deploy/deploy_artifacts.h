#pragma once

#include <optional>
#include <string>

#include "archive/archive_file.h"

namespace brv::commands::shared::deploy {

// What a deploy uploads.
struct DeployArtifacts {
  // The gzip-compressed tar archive (a source archive or a production
  // bundle), a temporary file removed with the record.
  archive::ArchiveFile archive;
  // The bundle's "manifest.json" from dist, byte for byte, when there is one.
  std::optional<std::string> manifest;
  bool is_bundle = false;  // the upload type is "bundle", else "source"
};

}  // namespace brv::commands::shared::deploy
