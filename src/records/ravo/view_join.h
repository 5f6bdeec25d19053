#pragma once

// The saved joins of a view (getViewJoins) and what the service answers when
// a join is added, updated or removed. A join's source is the tagged
// SavedJoinSource of records/tagged_responses.h ("type" "ravo" or
// "collection"); what is sent to make a join is a request record, not these.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/ravo/view.h"
#include "records/ravo_enums.h"
#include "records/record_fwd.h"
#include "records/tagged_responses.h"

namespace brv::records {

// One column a join brings into the view: a source column (Ravo table) or a
// source property (collection). Absent IDs are left out when written, not
// written as null.
struct SavedJoinColumn {
  std::string id;
  std::optional<std::string> column_id;
  std::optional<std::string> property_id;

  bool operator==(const SavedJoinColumn&) const = default;
};
BRV_DECLARE_RECORD(SavedJoinColumn);

struct SavedViewJoin {
  std::string id;              // the joinId of updateViewJoin and removeViewJoin
  std::string left_column_id;  // the view's column the join matches on
  std::string join_type;       // the service's word, held as received
  SavedJoinSource source;
  std::vector<SavedJoinColumn> columns;

  bool operator==(const SavedViewJoin&) const = default;
};
BRV_DECLARE_RECORD(SavedViewJoin);

struct ViewJoinsResponse {
  ViewSummary view;
  std::vector<SavedViewJoin> joins;

  bool operator==(const ViewJoinsResponse&) const = default;
};
BRV_DECLARE_RECORD(ViewJoinsResponse);

struct ViewJoinMutationResponse {
  std::string join_id;
  JoinSourceType source_type = JoinSourceType::Ravo;
  std::string view_id;
  std::uint64_t view_generation = 0;  // the view's generation after the change

  bool operator==(const ViewJoinMutationResponse&) const = default;
};
BRV_DECLARE_RECORD(ViewJoinMutationResponse);

}  // namespace brv::records
