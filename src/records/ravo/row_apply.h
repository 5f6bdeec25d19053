#pragma once

// What applyRows answers for one batch of row operations. The rows import
// holds a batch whose `accepted` differs from the operations sent, or whose
// `deleted` is not 0, for an inconsistent result.

#include <cstdint>

#include "records/record_fwd.h"

namespace brv::records {

struct ApplyRowsResponse {
  std::uint64_t accepted = 0;
  std::uint64_t upserted = 0;  // rows inserted or updated
  std::uint64_t deleted = 0;

  bool operator==(const ApplyRowsResponse&) const = default;
};
BRV_DECLARE_RECORD(ApplyRowsResponse);

}  // namespace brv::records
