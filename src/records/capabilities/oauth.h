#pragma once

// Answers of the OAuth endpoints of a worker's OAuth capabilities. Read with
// records/record_reader.h (read_bytes<GetOauthTokenResponse>(body)).
//
// The access token is a credential: it is held in memory only, and its field
// is declared secret, so traces show it redacted (records/secret_fields.h).

#include <optional>
#include <string>

#include "records/record_fwd.h"

namespace brv::records {

struct StartOauthResponse {
  std::string authorization_url;  // where the user authorizes the connection
  std::optional<std::string> redirect_uri;
  std::string state;  // the flow's state value
};
BRV_DECLARE_RECORD(StartOauthResponse);

struct GetOauthTokenResponse {
  std::string access_token;               // secret
  std::optional<std::string> expires_at;  // the service's text form; absent without expiry
};
BRV_DECLARE_RECORD(GetOauthTokenResponse);

struct GetOauthRedirectUriResponse {
  std::string redirect_uri;  // configured by the user with the provider
};
BRV_DECLARE_RECORD(GetOauthRedirectUriResponse);

}  // namespace brv::records
