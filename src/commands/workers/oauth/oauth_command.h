#pragma once

#include <string>
#include <string_view>

#include "commands/context.h"
#include "commands/workers/oauth_args.h"
#include "error/result.h"

// `brv workers oauth`: the redirect URL to register with a provider, the
// start of an authorization, and a capability's current access token.
namespace brv::commands::workers::oauth {

// `base_url` without its trailing slashes, then "/workers/oauth/callback".
std::string oauth_callback_url(std::string_view base_url);

// The notice printed after every successful start.
std::string redirect_moved_warning();

namespace show_redirect_url {
// Token-only client; the service's redirect URI, or the callback URL of the
// web base when the service does not know the endpoint (404). One line.
Status run(Context& ctx, const Args& args);
}  // namespace show_redirect_url

namespace start {
// Starts the flow; always the redirect notice; then the JSON answer, the
// authorization URL alone, or (table) the browser opened on it with the
// visit instructions on standard error.
Status run(Context& ctx, const Args& args);
}  // namespace start

namespace token {
// The token as pretty JSON, the token alone, or ACCESS TOKEN and EXPIRES AT
// rows with values from column 15.
Status run(Context& ctx, const Args& args);
}  // namespace token

}  // namespace brv::commands::workers::oauth
