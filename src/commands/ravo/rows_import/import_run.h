#pragma once

// `brv ravo rows import`: checks a whole CSV file against the table, then
// upserts its rows in batches.

#include "api/api_client.h"
#include "commands/context.h"
#include "commands/ravo/rows_args.h"
#include "error/result.h"

namespace brv::commands::ravo::rows_import {

// The snapshot goes to $TMPDIR, else /tmp. Prints "Validated <n> CSV
// row(s) for import" after a dry run, "Imported <n> row(s) into Ravo"
// after an import (n the sum of the upserted counts); nothing on standard
// output. Batches sent before a failure stay written.
Status run_rows_import(Context& ctx, const api::ApiClient& client, const ImportRowsArgs& args);

}  // namespace brv::commands::ravo::rows_import
