/*
 * Maps each Environment to its long name and default web and public API URLs through one table.
 * The parsing functions and the URL getters all read from that table, and the URL getters let
 * environment variables override its defaults.
 */
#include "config/environment.h"

namespace brv::config {

namespace {

struct EnvironmentInfo {
  std::string_view long_name;
  std::string_view web_base;
  std::string_view public_api_base;
};

// Rows are found by the enumerator's integer value, so their order must follow the enumeration:
// Local, Dev, Stg, Prod. The empty long name gives Local no long form.
constexpr EnvironmentInfo kInfo[] = {
    {"", "http://localhost:3000", "http://localhost:3000"},
    {"development", "https://www.dev.brivel.com", "https://api.dev.brivel.com"},
    {"staging", "https://www.stg.brivel.com", "https://api.stg.brivel.com"},
    {"production", "https://www.brivel.com", "https://api.brivel.com"},
};

const EnvironmentInfo& info(Environment env) { return kInfo[static_cast<int>(env)]; }

}  // namespace

std::string_view environment_text(Environment env) { return records::to_text(env); }

std::optional<Environment> environment_from_text(std::string_view text) {
  Environment env{};
  if (!records::from_text(text, env)) return std::nullopt;
  return env;
}

std::optional<Environment> environment_from_cli_text(std::string_view text) {
  // The short forms are tried first, so "prod" matches at once and the loop below only sees other
  // text.
  if (auto env = environment_from_text(text)) return env;
  for (Environment env : kAllEnvironments) {
    // The empty check keeps Local out of the loop, so an empty argument does not match it. For
    // example, "staging" gives Stg.
    if (!info(env).long_name.empty() && info(env).long_name == text) return env;
  }
  return std::nullopt;
}

std::string_view default_web_base_url(Environment environment) { return info(environment).web_base; }

std::string_view default_public_api_base_url(Environment environment) {
  return info(environment).public_api_base;
}

std::string web_base_url(const Env& env, Environment environment) {
  // An override applies to every environment alike, Local included.
  if (auto value = env_var_non_empty(env, "BRIVEL_BASE_URL")) return *value;
  return std::string(default_web_base_url(environment));
}

std::string public_api_base_url(const Env& env, Environment environment) {
  if (auto value = env_var_non_empty(env, "BRIVEL_API_BASE_URL")) return *value;
  return std::string(default_public_api_base_url(environment));
}

}  // namespace brv::config
