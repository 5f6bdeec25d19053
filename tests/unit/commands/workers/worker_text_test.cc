/*
 * Checks the text forms of worker records: the listing as a table and as plain lines, the get
 * details and line, the rename line and the availability rows and line. The worker helper fixes
 * the space ID and both timestamps, so each test varies only the ID, name and updated-by name.
 * Table output goes through output::format_table and format_plain, fed by list::workers_listing.
 */
#include <string>

#include <gtest/gtest.h>

#include "commands/workers/availability.h"
#include "commands/workers/delete_rename.h"
#include "commands/workers/get.h"
#include "commands/workers/list.h"
#include "commands/workers/worker_text.h"
#include "output/table.h"

namespace brv::commands::workers {
namespace {

// Omitting updated_by leaves it absent, as against set to an empty string; the first test needs
// both cases.
records::Worker worker(std::string id, std::string name, std::optional<std::string> updated_by = std::nullopt) {
  records::Worker w;
  w.worker_id = std::move(id);
  w.name = std::move(name);
  w.space_id = "ws-1";
  w.created_at = "2024-05-01T10:00:00Z";
  w.updated_at = "2024-05-02T11:30:00Z";
  w.updated_by_name = std::move(updated_by);
  return w;
}

// Both the empty and the absent name fall back to "-".
TEST(WorkerTextTest, UpdatedByFallsBackToADash) {
  EXPECT_EQ(updated_by_text(worker("a", "b", "Ada")), "Ada");
  EXPECT_EQ(updated_by_text(worker("a", "b", "")), "-");
  EXPECT_EQ(updated_by_text(worker("a", "b")), "-");
}

TEST(WorkerTextTest, ListTableHasMinimumWidthsAndAnUnpaddedLastColumn) {
  // A 3-byte ID makes the ID column 3 wide; short values keep the header widths.
  records::Worker short_one = worker("abc", "n", "Ada");
  short_one.created_at = "c";
  short_one.updated_at = "u";
  // The two-byte name is padded as one column: it gets five spaces, as the one-byte n does, so the
  // width is not counted in bytes.
  records::Worker shorter = worker("a", "\xC3\xA9", "");
  shorter.created_at = "c";
  shorter.updated_at = "u";
  // The last column has no trailing padding: "Ada" and "-" end their lines directly.
  EXPECT_EQ(output::format_table(list::workers_listing({short_one, shorter})),
            "ID   NAME  CREATED  UPDATED  UPDATED BY\n"
            "abc  n     c        u        Ada\n"
            "a    \xC3\xA9     c        u        -\n");
}

TEST(WorkerTextTest, ListPlainLines) {
  // The tab inside the name becomes a space so the five tab-separated fields stay five.
  EXPECT_EQ(output::format_plain(list::workers_listing({worker("a", "b\tc", "Ada")})),
            "a\tb c\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00Z\tAda\n");
}

TEST(WorkerTextTest, GetDetailsAndLine) {
  // The escape sequence in the name is dropped, leaving alpha. Labels are padded to 13 characters,
  // so every value starts in column 14, and the absent updated-by shows "-".
  EXPECT_EQ(get::worker_details(worker("id-1", "alpha\x1b[31m")),
            "ID           id-1\n"
            "Name         alpha\n"
            "Space ID     ws-1\n"
            "Created at   2024-05-01T10:00:00Z\n"
            "Updated at   2024-05-02T11:30:00Z\n"
            "Updated by   -\n");
  // Unlike the details, the line carries the updated-by name as a sixth field.
  EXPECT_EQ(get::worker_line(worker("id-1", "alpha", "Ada")),
            "id-1\talpha\tws-1\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00Z\tAda\n");
}

TEST(WorkerTextTest, RenamedLineHasTheSpaceAndNoUpdatedBy) {
  // Five fields: the space ID stays and updated-by is left out.
  EXPECT_EQ(rename::renamed_line(worker("id-1", "alpha", "Ada")),
            "id-1\talpha\tws-1\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00Z\n");
}

TEST(WorkerTextTest, AvailabilityValuesStartInColumn29) {
  records::WorkersAvailabilityResponse response;
  response.membership_type = records::MembershipType::RestrictedMember;
  response.workers_availability = records::WorkersAvailability::PausedByOwner;
  response.can_create_worker = true;
  response.custom_blocks_availability = records::CustomBlocksAvailability::PausedByBrivel;
  // Labels pad to 28 characters ("Workers availability" is 20 plus 8 spaces). The boolean reads
  // yes here but true in the line, and membership type comes last in both forms.
  EXPECT_EQ(availability::availability_rows(response),
            "Workers availability        paused_by_owner\n"
            "Can create Worker           yes\n"
            "Custom blocks availability  paused_by_brivel\n"
            "Membership type             restricted_member\n");
  EXPECT_EQ(availability::availability_line(response), "paused_by_owner\ttrue\tpaused_by_brivel\trestricted_member\n");
}

}  // namespace
}  // namespace brv::commands::workers
