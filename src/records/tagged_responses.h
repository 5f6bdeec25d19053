#pragma once

// Answers and members that name their variant in a tag member beside the
// variant's own members: the login redeem answer and the view data-source
// detach answer (tag "status"), and the source of a saved view join (tag
// "type"). Read with records/record_reader.h (read_bytes<LoginRedeemResponse>).

#include <string>
#include <variant>

#include "records/record_fwd.h"

namespace brv::records {

struct LoginRedeemPending {};
BRV_DECLARE_RECORD(LoginRedeemPending);
struct LoginRedeemConfirmed {
  std::string token;       // the workspace token
  std::string space_id;    // the workspace ID
  std::string space_name;  // the workspace name
};
BRV_DECLARE_RECORD(LoginRedeemConfirmed);
struct LoginRedeemExpired {};
BRV_DECLARE_RECORD(LoginRedeemExpired);

using LoginRedeemResponse = std::variant<LoginRedeemPending, LoginRedeemConfirmed, LoginRedeemExpired>;
BRV_DECLARE_TAGGED(LoginRedeemResponse);

struct ViewDataSourceDetached {
  std::string view_id;
  std::string sync_id;
  std::string collection_id;

  bool operator==(const ViewDataSourceDetached&) const = default;
};
BRV_DECLARE_RECORD(ViewDataSourceDetached);
struct ViewDataSourceAlreadyDetached {
  std::string view_id;

  bool operator==(const ViewDataSourceAlreadyDetached&) const = default;
};
BRV_DECLARE_RECORD(ViewDataSourceAlreadyDetached);

using ViewDataSourceDetachResponse = std::variant<ViewDataSourceDetached, ViewDataSourceAlreadyDetached>;
BRV_DECLARE_TAGGED(ViewDataSourceDetachResponse);

struct SavedJoinSourceRavo {
  std::string table_id;
  std::string right_column_id;

  bool operator==(const SavedJoinSourceRavo&) const = default;
};
BRV_DECLARE_RECORD(SavedJoinSourceRavo);
struct SavedJoinSourceCollection {
  std::string collection_id;
  std::string right_property_id;

  bool operator==(const SavedJoinSourceCollection&) const = default;
};
BRV_DECLARE_RECORD(SavedJoinSourceCollection);

using SavedJoinSource = std::variant<SavedJoinSourceRavo, SavedJoinSourceCollection>;
BRV_DECLARE_TAGGED(SavedJoinSource);

}  // namespace brv::records
