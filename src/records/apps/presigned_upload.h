#pragma once

// STAND-IN: the presigned upload form belongs to the worker records
// (src/records/workers/), which are not on this branch yet. This header holds
// the narrowest declaration the app build answer needs; when the worker
// records are merged, delete this file and presigned_upload.cc and include
// theirs from app.h.

#include <map>
#include <string>

#include "records/record_fwd.h"

namespace brv::records {

// A presigned form upload: post the file to `url` as a multipart form holding
// every entry of `fields` as a text field, then the file.
struct PresignedUpload {
  std::string url;
  std::map<std::string, std::string> fields;
};
BRV_DECLARE_RECORD(PresignedUpload);

}  // namespace brv::records
