#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error/result.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"
#include "records/apps/data_source.h"

// The printed forms of the Ravo-backed data-source tools: the database that
// create-from-ravo made (or found), and each view's subset and sync state.
namespace brv::commands::datasources {

// Table: four lines "<label padded to 13><ID>" (database, data source,
// first view, model view). Plain: those four IDs and true or false, tab
// separated. Json: the record.
Status print_created_database(output::StdoutLock& out, const records::CreatedDatabase& database,
                              output::OutputMode mode);

// Table: the last full sync line, an empty line, then the views' table.
// Plain: one line of the seven cells per view. Json: the record, absent
// members as null.
Status print_data_source_subsets(output::StdoutLock& out, const records::DataSourceSubsets& subsets,
                                 output::OutputMode mode);

// "VIEW ID", "NAME", "STATE", "LIMIT", "ROWS", "SPILLING", "PROBLEMS".
std::vector<std::string> subset_table_headers();
// The seven cells of one view, in the order of the headers.
std::vector<std::string> subset_rows(const records::ViewSubset& view);

// Milliseconds since the Unix epoch as "YYYY-MM-DDTHH:MM:SSZ" (rounded
// down to the second, also before 1970); "never" when absent or outside the
// years 0000 to 9999.
std::string format_sync_time(std::optional<std::int64_t> milliseconds);

}  // namespace brv::commands::datasources
