#pragma once

// Request bodies of the internal API calls that manage workers themselves
// (see api/endpoint_catalogue.h for the paths). Each is written compactly
// with records::to_compact: members in declaration order, camelCase names,
// an absent optional member left out (never written as null).

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "records/record_fwd.h"

namespace brv::records {

// The body of a call without parameters: "{}".
struct EmptyRequest {};
BRV_DECLARE_RECORD(EmptyRequest);

// {"workerId":...}: getting, deleting, usage, capabilities, sync status,
// environment variables, databases, source download, app resources.
struct WorkerIdRequest {
  std::string worker_id;
};
BRV_DECLARE_RECORD(WorkerIdRequest);

// `uploadType` is "source" or "bundle", the packaging of the deploy.
struct CreateWorkerRequest {
  std::string name;
  std::string upload_type;
};
BRV_DECLARE_RECORD(CreateWorkerRequest);

struct UpdateWorkerRequest {
  std::string worker_id;
  std::string upload_type;
};
BRV_DECLARE_RECORD(UpdateWorkerRequest);

struct RenameWorkerRequest {
  std::string worker_id;
  std::string name;
};
BRV_DECLARE_RECORD(RenameWorkerRequest);

// The build is always streamed: `stream` is true.
struct BuildWorkerRequest {
  std::string worker_id;
  bool stream = true;
};
BRV_DECLARE_RECORD(BuildWorkerRequest);

struct FetchAndSaveCapabilitiesRequest {
  std::string worker_id;
  std::optional<std::string> deploy_run_id;  // left out when absent
  bool mark_deployment_complete = false;
};
BRV_DECLARE_RECORD(FetchAndSaveCapabilitiesRequest);

// The body of a worker made from a template: an object map, written in key
// order, so "name" comes before "template".
using TemplateWorkerRequest = std::map<std::string, std::string>;

}  // namespace brv::records
