#pragma once

#include "api/api_client.h"
#include "commands/context.h"
#include "commands/ravo/rows_args.h"
#include "error/result.h"

// `brv ravo rows get` and `brv ravo rows query`.
namespace brv::commands::ravo {

Status run_rows(Context& ctx, const brv::api::ApiClient& client, const RowsCommand& command);

}  // namespace brv::commands::ravo
