#pragma once

// What the service answers when a view is changed or made to exist: a view
// column (custom property) added or removed, a table's model view ensured.
// The answer of detaching a view's data source is the tagged
// ViewDataSourceDetachResponse of records/tagged_responses.h.

#include <cstdint>
#include <string>

#include "records/record_fwd.h"
#include "records/tagged_responses.h"

namespace brv::records {

struct ViewColumnMutationResponse {
  std::string column_id;  // the view column added or removed
  std::string view_id;
  std::uint64_t view_generation = 0;  // the view's generation after the change

  bool operator==(const ViewColumnMutationResponse&) const = default;
};
BRV_DECLARE_RECORD(ViewColumnMutationResponse);

struct EnsureModelViewResponse {
  std::string table_id;
  std::string view_id;  // the table's model view

  bool operator==(const EnsureModelViewResponse&) const = default;
};
BRV_DECLARE_RECORD(EnsureModelViewResponse);

}  // namespace brv::records
