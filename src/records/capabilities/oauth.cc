/*
 * Field tables for the OAuth answers. The token's field is marked secret so traces redact it, and
 * a start answer's written form leaves out an absent redirect URI.
 */
#include "records/capabilities/oauth.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(StartOauthResponse,
    field<&Self::authorization_url>("authorizationUrl"),
    field<&Self::redirect_uri>("redirectUri", Write::OmitWhenAbsent),
    field<&Self::state>("state"));

BRV_DEFINE_RECORD(GetOauthTokenResponse,
    field<&Self::access_token>("accessToken", secret()),
    field<&Self::expires_at>("expiresAt"));

BRV_DEFINE_RECORD(GetOauthRedirectUriResponse, field<&Self::redirect_uri>("redirectUri"));

}  // namespace brv::records
