#pragma once

#include <vector>

#include "api/api_client.h"
#include "commands/context.h"
#include "commands/ravo/ravo_session.h"
#include "commands/ravo/tables_args.h"
#include "error/result.h"
#include "records/ravo/table_list.h"

// `brv ravo tables`: list, get, optimizations, plan, apply, ensure-model-view.
namespace brv::commands::ravo {

// The most pages a listing follows.
inline constexpr std::size_t kTableListPageBound = 1000;

// Every table of the workspace, page after page following `nextCursor`.
// A repeated cursor, "more" without a cursor, or a listing still open after
// 1000 pages is an API error; no partial list is ever returned.
Result<std::vector<records::TableSummary>> list_all_tables(const brv::api::ApiClient& client);

}  // namespace brv::commands::ravo
