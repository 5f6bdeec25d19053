/*
 * Gives the JSON keys of every record in a getTableOptimizationContext answer, mapping snake_case
 * members to the service's camelCase keys. TableOptimizationContextResponse nests the other
 * records here, and its indexes reuse TableIndex from table_index.h. No entry here carries a Read
 * or Write option.
 */
#include "records/ravo/optimization_context.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(OptimizationTable,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::title>("title"));

BRV_DEFINE_RECORD(OptimizationColumn,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::physical_name>("physicalName"),
    field<&Self::type>("type"),
    field<&Self::compatible_index_types>("compatibleIndexTypes"));

BRV_DEFINE_RECORD(OptimizationViewColumn,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::type>("type"),
    field<&Self::source>("source"),
    field<&Self::indexable>("indexable"));

// The member is `op` because operator is a C++ keyword; only the JSON key keeps the word
// "operator".
BRV_DEFINE_RECORD(OptimizationFilter,
    field<&Self::column_id>("columnId"),
    field<&Self::op>("operator"));

// Each pointer here names a member inherited from ViewSort, taken through the derived type. The
// keys must stay equal to those of ViewSort's own table, or the two sort forms would read
// differently.
BRV_DEFINE_RECORD(OptimizationSort,
    field<&Self::column_id>("columnId"),
    field<&Self::direction>("direction"));

BRV_DEFINE_RECORD(OptimizationView,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::column_metadata_availability>("columnMetadataAvailability"),
    field<&Self::columns>("columns"),
    field<&Self::filter_operator>("filterOperator"),
    field<&Self::filters>("filters"),
    field<&Self::sorts>("sorts"),
    field<&Self::unresolved_filter_count>("unresolvedFilterCount"),
    field<&Self::unresolved_sort_count>("unresolvedSortCount"));

BRV_DEFINE_RECORD(OptimizationColumnUsage,
    field<&Self::column_id>("columnId"),
    field<&Self::filters>("filters"),
    field<&Self::sorts>("sorts"),
    field<&Self::view_ids>("viewIds"));

BRV_DEFINE_RECORD(TableOptimizationContextResponse,
    field<&Self::table>("table"),
    field<&Self::columns>("columns"),
    field<&Self::indexes>("indexes"),
    field<&Self::views>("views"),
    field<&Self::column_usage>("columnUsage"));

}  // namespace brv::records
