#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "error/result.h"
#include "output/stdout_lock.h"

namespace brv::commands::whoami {

// Who a token belongs to, read from the "/v1/users/me" answer. Each field is
// present only when its source is a non-empty JSON string. Fields in the
// order of the plain output.
struct WhoamiIdentity {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::optional<std::string> email;           // the person's, else the owning user's
  std::optional<std::string> workspace_id;    // bots only
  std::optional<std::string> workspace_name;  // bots only
  std::optional<std::string> owner_id;
  std::optional<std::string> owner_name;
  std::optional<std::string> owner_type;

  bool operator==(const WhoamiIdentity&) const = default;
};

// Reads the fields of a person or a bot (with its workspace and its owner, a
// user or the workspace). Never fails.
WhoamiIdentity identity_from_me_response(const nlohmann::json& response);

// The API error "Unexpected /v1/users/me response." when id, name and type
// are all absent.
Status unexpected_me_response(const WhoamiIdentity& identity);

// One "Label       value" line per present field: Name, ID, Type, Email,
// Workspace ("name (id)"), Owner Name, Owner ID, Owner Type.
Status print_whoami_table(output::StdoutLock& out, const WhoamiIdentity& identity);

// The nine fields on one tab-separated line, absent ones empty.
Status print_whoami_plain(output::StdoutLock& out, const WhoamiIdentity& identity);

}  // namespace brv::commands::whoami
