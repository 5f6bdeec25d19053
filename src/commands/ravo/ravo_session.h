#pragma once

#include <string>

#include "api/api_client.h"
#include "config/environment.h"

// What the entry of `brv ravo` hands every subcommand after sign-in.
namespace brv::commands::ravo {

struct RavoSession {
  brv::api::ApiClient client;       // the one internal API client of the run
  std::string workspace_id;         // keys the completion caches only
  config::Environment environment;  // keys the related-collection cache only
};

}  // namespace brv::commands::ravo
