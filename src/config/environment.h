#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "config/env.h"
#include "records/shared_enums.h"

namespace brv::config {

// The deployment of the platform a command talks to (local, dev, stg, prod;
// its JSON form is declared with the shared enumerations).
using records::Environment;

inline constexpr Environment kDefaultEnvironment = Environment::Prod;
inline constexpr std::array<Environment, 4> kAllEnvironments = {Environment::Local, Environment::Dev,
                                                                Environment::Stg, Environment::Prod};

// "local", "dev", "stg" or "prod": the form in files, map keys, messages
// and hints.
std::string_view environment_text(Environment env);

// Reads the form used in files: only the four short texts, case counts.
std::optional<Environment> environment_from_text(std::string_view text);

// Reads the form accepted on the command line: the short texts and the long
// names "development", "staging" and "production".
std::optional<Environment> environment_from_cli_text(std::string_view text);

// The internal API and web base URL: BRIVEL_BASE_URL when set (verbatim),
// else the environment's default.
std::string web_base_url(const Env& env, Environment environment);

// The public API base URL: BRIVEL_API_BASE_URL when set (verbatim), else the
// environment's default.
std::string public_api_base_url(const Env& env, Environment environment);

// The platform's web domains before and after its move, as the OAuth
// redirect notice names them.
inline constexpr std::string_view kFormerWebDomain = "brivel.app";
inline constexpr std::string_view kCurrentWebDomain = "brivel.com";

// The built-in defaults, without overrides.
std::string_view default_web_base_url(Environment environment);
std::string_view default_public_api_base_url(Environment environment);

}  // namespace brv::config
