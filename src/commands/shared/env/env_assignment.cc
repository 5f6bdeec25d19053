/*
 * Splits one argument of `env set` at its first '=' into a key and a value, and returns an API
 * error when there is no '=' or when '=' comes first.
 */
#include "commands/shared/env/env_assignment.h"

namespace brv::commands::shared::env {

Result<std::pair<std::string, std::string>> parse_env_assignment(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) {
    return error::api_error("Invalid format '" + std::string(argument) + "': expected KEY=VALUE");
  }
  // '=x' fails here, while 'K=' passes with an empty value.
  if (equals == 0) {
    return error::api_error("Invalid format '" + std::string(argument) + "': key must not be empty");
  }
  return std::pair<std::string, std::string>(argument.substr(0, equals), argument.substr(equals + 1));
}

}  // namespace brv::commands::shared::env
