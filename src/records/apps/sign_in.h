#pragma once

// Records of the login exchange and of the Ravo workspace status call.
// "/api/v3/workersCliLoginInit" answers with a LoginInitResponse;
// "/api/v3/workersCliLoginRedeem" is sent a LoginRedeemRequest (compact) and
// answers with a LoginRedeemResponse (records/tagged_responses.h). The status
// answer is printed back with --json as a pretty object of its one member.

#include <string>

#include "records/ravo_enums.h"
#include "records/record_fwd.h"

namespace brv::records {

struct LoginInitResponse {
  std::string session_id;         // sent back when redeeming; kept as the pending login
  std::string verification_code;  // compared by the user with the browser's
  std::string browser_url;        // the page that confirms the login
};
BRV_DECLARE_RECORD(LoginInitResponse);

// Written compactly: {"sessionId":"<ID>"}.
struct LoginRedeemRequest {
  std::string session_id;
};
BRV_DECLARE_RECORD(LoginRedeemRequest);

struct WorkspaceStatusResponse {
  WorkspaceStatus status = WorkspaceStatus::NotProvisioned;
};
BRV_DECLARE_RECORD(WorkspaceStatusResponse);

}  // namespace brv::records
