// The field tables of the Ravo answer records, listed next to the tests in
// tests/golden/records/ravo_records.txt. A change to one of these tables
// changes the listing: review it, then rerun with BRV_UPDATE_GOLDEN=1 to
// accept it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "records/field_table.h"
#include "records/ravo/optimization_context.h"
#include "records/ravo/query_result.h"
#include "records/ravo/row_apply.h"
#include "records/ravo/table_declaration.h"
#include "records/ravo/table_index.h"
#include "records/ravo/table_list.h"
#include "records/ravo/table_plan.h"
#include "records/ravo/table_schema.h"
#include "records/ravo/view.h"
#include "records/ravo/view_join.h"
#include "records/ravo/view_mutation.h"
#include "records/table_listing.h"
#include "support/golden.h"

namespace brv::records::ravo_test {
namespace {

template <class T>
std::string record() {
  return describe_record(detail::record_of<T>());
}

template <class E>
std::string enumeration() {
  return describe_enum(detail::enum_of<E>());
}

std::string listing() {
  return
      // Column declarations (the sides of plan changes, column configurations)
      record<ColumnConfig>() + record<CreateSelectOption>() + record<DesiredColumn>() +
      // Table lists
      record<TableSummary>() + record<TableListResponse>() +
      // Table schemas and columns
      record<TableSchemaResponse>() + record<SchemaTable>() + record<SchemaColumn>() + record<MutationColumn>() +
      record<SelectOption>() + record<UniqueConstraint>() +
      // Table plans and applies
      record<TablePlanResponse>() + record<TableTitlePlanChange>() + record<TableSchemaPlanChange>() +
      record<TableSelectOptionPlanChange>() + record<TableUniqueConstraintPlanChange>() +
      record<TableApplyResponse>() +
      // Row queries and row imports
      record<QueryResponse>() + record<QueryColumn>() + record<QueryRow>() + record<QueryRejected>() +
      record<RowGetOutput>() + record<ApplyRowsResponse>() +
      // Views
      record<ViewListResponse>() + record<ViewSummary>() + record<ViewGetResponse>() + record<ViewSchemaColumn>() +
      record<ViewQuery>() + record<ViewSort>() +
      // View mutations
      record<ViewColumnMutationResponse>() + record<EnsureModelViewResponse>() + record<ViewDataSourceDetached>() +
      record<ViewDataSourceAlreadyDetached>() +
      // View joins
      record<ViewJoinsResponse>() + record<SavedViewJoin>() + record<SavedJoinColumn>() +
      record<SavedJoinSourceRavo>() + record<SavedJoinSourceCollection>() + record<ViewJoinMutationResponse>() +
      // Indexes and column optimisation
      record<TableIndex>() + record<TableIndexColumn>() + record<ColumnOptimization>() +
      record<ColumnOptimizationIndex>() +
      // Table optimisation context
      record<TableOptimizationContextResponse>() + record<OptimizationTable>() + record<OptimizationColumn>() +
      record<OptimizationView>() + record<OptimizationViewColumn>() + record<OptimizationFilter>() +
      record<OptimizationSort>() + record<OptimizationColumnUsage>() +
      // Enumerations
      enumeration<ColumnType>() + enumeration<ColumnMutability>() + enumeration<SchemaObjectStatus>() +
      enumeration<EntityType>() + enumeration<ViewRole>() + enumeration<ViewColumnSource>() +
      enumeration<JoinSourceType>() + enumeration<IndexType>() + enumeration<IndexPhysicalState>() +
      enumeration<IndexColumnTarget>() + enumeration<SortDirection>() + enumeration<NullsPosition>() +
      enumeration<ColumnMetadataAvailability>() + enumeration<QueryRejectedStatus>() +
      enumeration<QueryRejectedCode>();
}

TEST(RavoRecordsListing, MatchesTheGoldenListing) {
  const std::string actual = listing();
  test::expect_matches_golden("golden/records/ravo_records.txt", actual, "Ravo record tables");
}

}  // namespace
}  // namespace brv::records::ravo_test
