/*
 * Binds the data-source tool records to their snake_case keys, each spelled exactly like its
 * member. Three plain functions wrap from_value, so callers need not name the template or the
 * record type.
 */
#include "records/apps/data_source.h"

#include "records/field_table.h"
#include "records/record_reader.h"

namespace brv::records {

// Every CreatedDatabase member is listed with no flags, so each key must be present for the record
// to read.
BRV_DEFINE_RECORD(CreatedDatabase,
    field<&Self::created>("created"),
    field<&Self::database_id>("database_id"),
    field<&Self::data_source_id>("data_source_id"),
    field<&Self::view_id>("view_id"),
    field<&Self::model_view_id>("model_view_id"),
    field<&Self::table_id>("table_id"));

// ViewSubset is read for each element of DataSourceSubsets' views array, and on its own through
// view_subset_from_value.
BRV_DEFINE_RECORD(ViewSubset,
    field<&Self::view_id>("view_id"),
    field<&Self::name>("name"),
    field<&Self::limit>("limit"),
    field<&Self::filter>("filter"),
    field<&Self::state>("state"),
    field<&Self::included_rows>("included_rows"),
    field<&Self::has_more_rows>("has_more_rows"),
    field<&Self::matching_rows_estimate>("matching_rows_estimate"),
    field<&Self::spilling_since>("spilling_since"),
    field<&Self::subset_edited_at>("subset_edited_at"),
    field<&Self::problems>("problems"));

BRV_DEFINE_RECORD(DataSourceSubsets,
    field<&Self::data_source_id>("data_source_id"),
    field<&Self::table_id>("table_id"),
    field<&Self::model_view_id>("model_view_id"),
    field<&Self::last_full_sync_started_at>("last_full_sync_started_at"),
    field<&Self::views>("views"));

// Each wrapper passes the value straight to from_value and returns its ReadResult unchanged.
json::ReadResult<CreatedDatabase> created_database_from_value(const nlohmann::json& value) {
  return from_value<CreatedDatabase>(value);
}

json::ReadResult<DataSourceSubsets> data_source_subsets_from_value(const nlohmann::json& value) {
  return from_value<DataSourceSubsets>(value);
}

json::ReadResult<ViewSubset> view_subset_from_value(const nlohmann::json& value) {
  return from_value<ViewSubset>(value);
}

}  // namespace brv::records
