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

}  // namespace brv::commands::workers::oauth
