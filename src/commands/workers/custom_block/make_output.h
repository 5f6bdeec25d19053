#pragma once

#include "commands/context.h"
#include "commands/workers/custom_block/deployed.h"
#include "commands/workers/custom_block/placement.h"
#include "error/result.h"
#include "output/output_mode.h"

namespace brv::commands::workers::custom_block {

// The result of `make`:
//   Table: "✔ Configured custom block: <id>" on standard error when nothing
//          was appended and there is no link, else "✔ Made custom block:
//          <link>" (a terminal hyperlink where supported; the block ID when
//          there is no link);
//   Plain: key, definition ID, block ID and the link when there is one,
//          tab-separated, on standard output;
//   Json:  {"block_id", "block_url"?, "definition_id", "key", "page_id"?,
//          "page_url"?} pretty on standard output, the page members only
//          when a block was appended to a page.
Status print_custom_block_result(Context& ctx, output::OutputMode mode, const CustomBlockTarget& chosen,
                                 const CustomBlockResult& result);

}  // namespace brv::commands::workers::custom_block
