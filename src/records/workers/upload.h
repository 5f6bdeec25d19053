#pragma once

// Where a worker's archives are uploaded and its source downloaded from.
// An upload target is a presigned form upload: the archive is posted to
// `url` as a multipart form holding every entry of `fields` as a text field,
// then the file.

#include <map>
#include <optional>
#include <string>

#include "records/record_fwd.h"
#include "records/workers/worker.h"

namespace brv::records {

// The manifest's upload target inside the create and update answers.
struct WorkerArtifactUpload {
  std::string url;
  std::map<std::string, std::string> fields;  // no order of its own; a repeated key keeps its later value

  bool operator==(const WorkerArtifactUpload&) const = default;
};
BRV_DECLARE_RECORD(WorkerArtifactUpload);

// The upload target of an app build's source archive.
struct PresignedUpload {
  std::string url;
  std::map<std::string, std::string> fields;

  bool operator==(const PresignedUpload&) const = default;
};
BRV_DECLARE_RECORD(PresignedUpload);

struct CreateWorkerResponse {
  Worker worker;
  std::string url;
  std::map<std::string, std::string> fields;
  std::optional<WorkerArtifactUpload> manifest_upload;

  bool operator==(const CreateWorkerResponse&) const = default;
};
BRV_DECLARE_RECORD(CreateWorkerResponse);

struct UpdateWorkerResponse {
  std::string url;
  std::map<std::string, std::string> fields;
  std::optional<WorkerArtifactUpload> manifest_upload;

  bool operator==(const UpdateWorkerResponse&) const = default;
};
BRV_DECLARE_RECORD(UpdateWorkerResponse);

struct DownloadWorkerSourceResponse {
  std::string worker_id;
  std::string space_id;
  std::string download_url;

  bool operator==(const DownloadWorkerSourceResponse&) const = default;
};
BRV_DECLARE_RECORD(DownloadWorkerSourceResponse);

}  // namespace brv::records
