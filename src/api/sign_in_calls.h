#pragma once

// The calls made before a workspace token exists: opening a browser sign-in
// session and waiting for its confirmation. Neither sends a bearer token or
// goes through send_api_request: each goes through the exchange step
// untraced, checks the status itself and reports failures with its own
// texts.

#include <chrono>
#include <string>
#include <string_view>

#include "api/http_client.h"
#include "error/result.h"
#include "records/apps/sign_in.h"
#include "records/tagged_responses.h"

namespace brv::platform {
class Clock;
}  // namespace brv::platform

namespace brv::api {

inline constexpr char kLoginInitPath[] = "/api/v3/workersCliLoginInit";
inline constexpr char kLoginRedeemPath[] = "/api/v3/workersCliLoginRedeem";

// The overall time limit of the client the sign-in commands use.
inline constexpr std::chrono::seconds kLoginClientTimeout{15};

// How long redeem_login keeps asking, and the pause between attempts.
struct RedeemSchedule {
  std::chrono::nanoseconds window = std::chrono::seconds(300);
  std::chrono::nanoseconds pause = std::chrono::seconds(2);
};

// POST "{}" to `base_url` + kLoginInitPath. Errors: the network error
// "Failed to start login" (not sent, or timed out), the API error "Login init
// failed: <status> <body>", the network error "Failed to parse login init
// response".
Result<records::LoginInitResponse> start_login(const HttpClient& client, std::string_view base_url);

// POSTs {"sessionId":"<id>"} to `base_url` + kLoginRedeemPath until the
// answer is not pending. A pending answer or a timed-out attempt is repeated
// after `schedule.pause` while less than `schedule.window` has passed since
// the call began (on `clock`'s monotonic time), else the answer is Expired;
// so the result is always Confirmed or Expired. Errors: the network error
// "Login redeem request failed" (any other send failure), the API error
// "Login redeem failed: <status> <body>" (no retry), the network error
// "Failed to parse login redeem response" (body unreadable or not a redeem
// answer).
Result<records::LoginRedeemResponse> redeem_login(const HttpClient& client, std::string_view base_url,
                                                  std::string_view session_id, platform::Clock& clock,
                                                  const RedeemSchedule& schedule = {});

}  // namespace brv::api
