#pragma once

#include <string_view>

#include "commands/context.h"
#include "commands/doctor/doctor_check.h"
#include "config/environment.h"

// The two checks that call the platform with the token. Neither request is
// traced, whatever --verbose says, and neither has a time limit.
namespace brv::commands::doctor {

// "Workers access": lists the workers at the internal API under
// `web_base_url`. Refused (an authentication error, or an API error with a
// status from 400 to 499): "no Workers access"; any other failure: its error
// result.
DoctorCheck workers_access_check(const Context& ctx, std::string_view web_base_url, std::string_view token);

// "Public API access": resolves the Brivel-Version value (BRIVEL_API_VERSION
// when set and not empty, else the OpenAPI description) and asks the public
// API of `environment` who the token belongs to. Every failure is its error
// result.
DoctorCheck public_api_access_check(const Context& ctx, config::Environment environment, std::string_view token);

}  // namespace brv::commands::doctor
