#pragma once

// The internal API answers of app creation and app builds:
// "/api/v3/appsCreateApp" (CreateAppResponse) and "/api/v3/appsCreateBuild"
// (CreateAppBuildResponse). Read with records::read_bytes<T>(body).

#include <cstdint>
#include <string>

#include "records/workers/upload.h"
#include "records/record_fwd.h"

namespace brv::records {

struct App {
  std::string id;  // kept as `appId` in the app config
};
BRV_DECLARE_RECORD(App);

struct CreateAppResponse {
  App app;
};
BRV_DECLARE_RECORD(CreateAppResponse);

struct CreateAppBuildResponse {
  std::uint64_t version = 0;       // sent back when the build is completed
  PresignedUpload source_upload;  // where the source archive is posted
};
BRV_DECLARE_RECORD(CreateAppBuildResponse);

}  // namespace brv::records
