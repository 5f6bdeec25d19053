#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_client.h"
#include "commands/context.h"
#include "error/result.h"
#include "records/ravo/requests.h"

// The right side of a view join: one ID that may name a Ravo table or a
// Brivel database / data source, looked up both ways at once.
namespace brv::commands::ravo {

// Trims each projected ID; the list must be non-empty, without empty or
// repeated IDs, else the usage error "Projected property IDs must be
// non-empty and unique.". The trimmed list keeps the order given.
Result<std::vector<std::string>> check_projected_property_ids(const std::vector<std::string>& ids);

enum class JoinSourceKind { RavoTable, Collection };

struct JoinTarget {
  JoinSourceKind kind = JoinSourceKind::RavoTable;
  std::string id;  // the table ID, or the data source ID

  bool operator==(const JoinTarget&) const = default;
};

// Decides from the two look-ups' outcomes (the table look-up's errors are
// looked at first). `data_source` is the resolved data source ID.
Result<JoinTarget> decide_join_target(std::string_view target_id, const Status& table,
                                      const Result<std::string>& data_source);

// Sends the table look-up (getTableSchema) and the data-source look-up's
// first request together, then follows the data-source look-up to its end
// (shared::join_target_data_source) and decides.
Result<JoinTarget> resolve_view_join_target(Context& ctx, const brv::api::ApiClient& client,
                                            std::string_view target_id,
                                            const std::optional<std::string>& brivel_version);

// The join's source as sent: "ravo" or "collection" with the right key and
// the projected IDs.
records::JoinSourceSpec join_source_spec(const JoinTarget& target, std::string right_key,
                                         std::vector<std::string> projected);

}  // namespace brv::commands::ravo
