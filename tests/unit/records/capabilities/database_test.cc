/*
 * Checks ListDatabasesResponse, AttachDatabaseResponse and DetachDatabaseResponse by reading
 * bodies through read_outcome and comparing the compact write-back or error text. A declaration's
 * `type` is one of two lowercase variants, `managed` or `attached`, read from a plain string or
 * from a one-key object such as {"managed":null}. Any other spelling, including a change of case,
 * is refused with the list of variants.
 */
#include "records/capabilities/database.h"

#include <gtest/gtest.h>

#include "records/record_writer.h"
#include "unit/records/capabilities/read_outcome.h"

namespace brv::records {
namespace {

using testing::read_outcome;
using testing::ReadCase;

class DatabaseListRead : public ::testing::TestWithParam<ReadCase> {};

// In the array form the elements are key, type, primaryKeyProperty and collectionId: two are
// enough, three also fill primaryKeyProperty, and one fails. A null `type` fails with a bare
// "expected value" rather than an invalid-type message. An unknown variant in the second
// declaration fails the whole list.
TEST_P(DatabaseListRead, ReadsOrFailsExactly) {
  EXPECT_EQ(read_outcome<ListDatabasesResponse>(GetParam().body), GetParam().expected) << GetParam().body;
}

// Written back, an absent `primaryKeyProperty` is left out and an absent
// `collectionId` is null.
INSTANTIATE_TEST_SUITE_P(Declarations, DatabaseListRead, ::testing::Values(
    ReadCase{R"({"databases":[]})", R"({"databases":[]})"},
    ReadCase{R"({"databases":null})", "error: invalid type: null, expected a sequence at line 1 column 17"},
    ReadCase{R"({"databases":[{"key":"crm","type":"attached"}]})",
             R"({"databases":[{"key":"crm","type":"attached","collectionId":null}]})"},
    ReadCase{R"({"databases":[{"key":"crm","type":"managed","primaryKeyProperty":"id","collectionId":"c1"}]})",
             R"({"databases":[{"key":"crm","type":"managed","primaryKeyProperty":"id","collectionId":"c1"}]})"},
    ReadCase{R"({"databases":[{"key":"crm","type":{"managed":null}}]})",
             R"({"databases":[{"key":"crm","type":"managed","collectionId":null}]})"},
    ReadCase{R"({"databases":[{"key":"crm","type":"Managed"}]})",
             "error: unknown variant `Managed`, expected `managed` or `attached` at line 1 column 43"},
    ReadCase{R"({"databases":[{"key":"a","type":"managed"},{"key":"b","type":"linked"}]})",
             "error: unknown variant `linked`, expected `managed` or `attached` at line 1 column 69"},
    ReadCase{R"({"databases":[{"key":"crm","type":null}]})", "error: expected value at line 1 column 35"},
    ReadCase{R"({"databases":[{"key":"crm"}]})", "error: missing field `type` at line 1 column 27"},
    ReadCase{R"({"databases":[{"collectionId":"c"}]})", "error: missing field `key` at line 1 column 34"},
    ReadCase{R"({"databases":[["crm","managed"]]})",
             R"({"databases":[{"key":"crm","type":"managed","collectionId":null}]})"},
    ReadCase{R"({"databases":[["crm","attached","pk"]]})",
             R"({"databases":[{"key":"crm","type":"attached","primaryKeyProperty":"pk","collectionId":null}]})"},
    ReadCase{R"({"databases":[["crm"]]})",
             "error: invalid length 1, expected struct DatabaseDeclaration with 4 elements at line 1 column 21"},
    ReadCase{R"({})", "error: missing field `databases` at line 1 column 2"}));

TEST(DatabaseRead, AttachAndDetach) {
  // Unknown members such as `extra` are skipped, however deeply they nest.
  EXPECT_EQ(read_outcome<AttachDatabaseResponse>(R"({"collectionId":"c","extra":{"a":[1]}})"), R"({"collectionId":"c"})");
  EXPECT_EQ(read_outcome<AttachDatabaseResponse>(R"({"databaseKey":"k"})"),
            "error: missing field `collectionId` at line 1 column 19");

  // `databaseKey` may be absent and is then written as null; `released` is a required boolean, and
  // a quoted "true" is refused.
  EXPECT_EQ(read_outcome<DetachDatabaseResponse>(R"({"collectionId":"c","released":false})"),
            R"({"databaseKey":null,"collectionId":"c","released":false})");
  EXPECT_EQ(read_outcome<DetachDatabaseResponse>(R"({"collectionId":"c","released":"true"})"),
            "error: invalid type: string \"true\", expected a boolean at line 1 column 37");
  EXPECT_EQ(read_outcome<DetachDatabaseResponse>(R"({"databaseKey":"k","collectionId":"c"})"),
            "error: missing field `released` at line 1 column 38");
  EXPECT_EQ(read_outcome<DetachDatabaseResponse>(R"([null,"c",true])"),
            R"({"databaseKey":null,"collectionId":"c","released":true})");
  // In the array form `databaseKey` still takes a place, so ["k","c"] has no `released` and fails
  // at length 2, while [null,"c",true] reads.
  EXPECT_EQ(read_outcome<DetachDatabaseResponse>(R"(["k","c"])"),
            "error: invalid length 2, expected struct DetachDatabaseResponse with 3 elements at line 1 column 9");
}

}  // namespace
}  // namespace brv::records
