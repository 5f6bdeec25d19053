#pragma once

// A worker as the workers endpoints describe it, and the responses that
// consist of one worker or a list of them. Read with records/record_reader.h
// (read_bytes<ListWorkersResponse>(body)); written with records/record_writer.h.

#include <optional>
#include <string>
#include <vector>

#include "records/record_fwd.h"

namespace brv::records {

struct Worker {
  std::string worker_id;
  std::string name;
  std::string space_id;  // the workspace that holds the worker
  std::string created_at;  // as the service writes it
  std::string updated_at;  // as the service writes it
  std::optional<std::string> updated_by_name;
  std::optional<std::string> app_id;
  std::optional<std::string> app_installation_id;

  bool operator==(const Worker&) const = default;
};
BRV_DECLARE_RECORD(Worker);

struct ListWorkersResponse {
  std::vector<Worker> workers;

  bool operator==(const ListWorkersResponse&) const = default;
};
BRV_DECLARE_RECORD(ListWorkersResponse);

struct GetWorkerResponse {
  Worker worker;

  bool operator==(const GetWorkerResponse&) const = default;
};
BRV_DECLARE_RECORD(GetWorkerResponse);

// The worker as the service returns it after the rename.
struct RenameWorkerResponse {
  Worker worker;

  bool operator==(const RenameWorkerResponse&) const = default;
};
BRV_DECLARE_RECORD(RenameWorkerResponse);

}  // namespace brv::records
