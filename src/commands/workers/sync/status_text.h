#pragma once

// The three forms of the sync status rows: the styled text block of each
// row, the tab-separated line of each row and the JSON array.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "commands/workers/sync/sync_lookups.h"
#include "error/result.h"
#include "output/stdout_lock.h"
#include "platform/clock.h"

namespace brv::commands::workers::sync {

// How a link is shown on standard error: made safe for the terminal, and an
// OSC 8 hyperlink where standard error takes one.
using LinkText = std::function<std::string(std::string_view url)>;

// The status text: one block per row, a blank line between blocks, the
// style sequences written as they stand. Text from the platform is made
// safe for the terminal first.
std::string render_sync_status_text(std::span<const SyncStatusRow> rows, std::string_view base_url,
                                    const platform::Clock& clock, const LinkText& link_text);

// One row as eleven tab-separated fields and a line feed: key, status,
// executing, the statuses of the "execution", "scheduling" and
// "performance" checks, ID, total upserts, total deletes, consecutive
// failures and the next run time rounded to whole milliseconds.
std::string sync_status_plain_line(const SyncStatusRow& row);

// The rows as one pretty JSON array on standard output, each element
// kind-tagged ("_tag" first, the kind's ID last, absent members as null).
Status write_sync_status_json(output::StdoutLock& out, std::span<const SyncStatusRow> rows);

}  // namespace brv::commands::workers::sync
