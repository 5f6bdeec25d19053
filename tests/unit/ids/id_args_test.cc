/*
 * Runs one table of inputs through every ID parser and compares each result with the expected
 * link, UUID, dashed, collection and target outcome, including the exact refusal text each parser
 * builds from its label and hint. The link rule takes the 32 hex digits at the end of bare text or
 * a page path and returns them lower-case and dashed; the target parser adds whether the text was
 * a link and which page, view or block it names. Further tests cover analyse_id_reference's
 * fields, what counts as a link, the Status-returning checks and white-space trimming.
 */
#include "ids/id_args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ids/id_reference.h"
#include "ids/id_text.h"

namespace brv::ids {
namespace {

// kA is one ID in dashed, upper-case and compact spellings; every spelling a parser normalizes
// comes back as kA.
const std::string kA = "1a2b3c4d-5e6f-4a8b-9cde-f0123456789a";
const std::string kAUpper = "1A2B3C4D-5E6F-4A8B-9CDE-F0123456789A";
const std::string kACompact = "1a2b3c4d5e6f4a8b9cdef0123456789a";
const std::string kACompactUpper = "1A2B3C4D5E6F4A8B9CDEF0123456789A";
const std::string kB = "abcdef01-2345-6789-abcd-ef0123456789";
const std::string kBCompact = "abcdef0123456789abcdef0123456789";
const std::string kC = "00112233-4455-6677-8899-aabbccddeeff";
const std::string kCCompact = "00112233445566778899aabbccddeeff";
const std::string kNil = "00000000-0000-0000-0000-000000000000";
const std::string kSite = "https://www.brivel.so/acme/";

// Expected parse_target_arg results; the middle field is true only for bare text, and the kind
// separates a page, an anchor (a page or block inside it) and a data source.
TargetRef bare(const std::string& id) { return {id, true, TargetKind::Bare}; }
TargetRef page(const std::string& id) { return {id, false, TargetKind::UrlPage}; }
TargetRef anchor(const std::string& id) { return {id, false, TargetKind::UrlAnchor}; }
TargetRef data_source(const std::string& id) { return {id, false, TargetKind::UrlDataSource}; }

// One input and what every ID parser makes of it. `link` is the link rule's
// result; the data-source, database-or-data-source and page parsers return it
// (or refuse when it is none). `dashed` says whether the dashed-form parsers
// (worker, run, workflow run, attempt, app, workspace) accept the input.
struct Row {
  std::string input;
  std::optional<std::string> link;
  // check_uuid accepts only a whole ID after trimming, compact or dashed in any case, and returns
  // it dashed and lower-case, e.g. kACompactUpper gives kA; collection is the same but refuses the
  // nil ID.
  std::optional<std::string> uuid;
  bool dashed;
  std::optional<std::string> collection;
  std::optional<TargetRef> target;
};

// Built once on first call. The no-ID rows all fail the link rule: a dashed ID after a slug, 33
// hex digits, a letter glued to the digits, a misplaced dash, 35 characters, a worker name, empty
// text and an ID only in the query.
const std::vector<Row>& rows() {
  // Worked example: kSite + "Tasks-" + kACompact + "?v=" + kB + "&p=" + kCCompact has link kA, but
  // p makes the target an anchor on kC. A fragment outranks p, so "?p=kC#kB" anchors kB, while a
  // non-ID fragment such as #heading-1, or parameters named pp, vv or P, leave a plain page. Any
  // v, even empty, or a ds path makes a data source.
  static const std::vector<Row> table = {
      // Bare IDs.
      {kA, kA, kA, true, kA, bare(kA)},
      {kAUpper, kA, kA, true, kA, bare(kA)},
      {kACompact, kA, kA, false, kA, bare(kA)},
      {kACompactUpper, kA, kA, false, kA, bare(kA)},
      {"  " + kA + "  ", kA, kA, false, kA, bare(kA)},
      {"\t" + kACompact + "\n", kA, kA, false, kA, bare(kA)},
      {"\xc2\xa0" + kA + "\xe3\x80\x80", kA, kA, false, kA, bare(kA)},  // no-break and ideographic space
      {kNil, kNil, kNil, true, std::nullopt, bare(kNil)},
      {"00000000000000000000000000000000", kNil, kNil, false, std::nullopt, bare(kNil)},
      {kA + "/", kA, std::nullopt, false, std::nullopt, bare(kA)},
      {"Project-Plan-" + kACompactUpper, kA, std::nullopt, false, std::nullopt, bare(kA)},
      {"brivel.so/acme/Plan-" + kACompact, kA, std::nullopt, false, std::nullopt, bare(kA)},
      // Links.
      {kSite + "Project-Plan-" + kACompact, kA, std::nullopt, false, std::nullopt, page(kA)},
      {kSite + "Project-Plan-" + kACompact + "//", kA, std::nullopt, false, std::nullopt, page(kA)},
      {kSite + kA, kA, std::nullopt, false, std::nullopt, page(kA)},
      {kSite + kACompactUpper, kA, std::nullopt, false, std::nullopt, page(kA)},
      {" " + kSite + "Plan-" + kACompact + " ", kA, std::nullopt, false, std::nullopt, page(kA)},
      {kSite + "Tasks-" + kACompact + "?v=" + kBCompact, kA, std::nullopt, false, std::nullopt, data_source(kA)},
      {kSite + "Tasks-" + kACompact + "?v=", kA, std::nullopt, false, std::nullopt, data_source(kA)},
      {"https://www.brivel.so/ds/" + kACompact, kA, std::nullopt, false, std::nullopt, data_source(kA)},
      {kSite + "Tasks-" + kACompact + "?v=" + kB + "&p=" + kCCompact, kA, std::nullopt, false, std::nullopt,
       anchor(kC)},
      {kSite + "Plan-" + kACompact + "#" + kBCompact, kA, std::nullopt, false, std::nullopt, anchor(kB)},
      {kSite + "Plan-" + kACompact + "?p=" + kC + "#" + kB, kA, std::nullopt, false, std::nullopt, anchor(kB)},
      {kSite + "Plan-" + kACompact + "#heading-1", kA, std::nullopt, false, std::nullopt, page(kA)},
      {kSite + "Plan-" + kACompact + "?p=nope&p=" + kCCompact, kA, std::nullopt, false, std::nullopt, anchor(kC)},
      {kSite + "Plan-" + kACompact + "?p=+" + kC, kA, std::nullopt, false, std::nullopt, anchor(kC)},
      {kSite + "Plan-" + kACompact + "?pp=" + kC + "&vv=" + kB, kA, std::nullopt, false, std::nullopt, page(kA)},
      {kSite + "Plan-" + kACompact + "?P=" + kC, kA, std::nullopt, false, std::nullopt, page(kA)},
      // No ID.
      {kSite + "Plan-" + kA, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {kACompact + "0", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {"x" + kACompact, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {"1a2b3c4d5-e6f-4a8b-9cde-f0123456789a", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {kA.substr(0, 35), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {"my-worker", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
      {kSite + "?p=" + kA, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
  };
  return table;
}

// Drops the refusal so accepted values compare directly with the table's optionals.
template <typename T>
std::optional<T> accepted(const ParsedArg<T>& parsed) {
  if (parsed) return parsed.value();
  return std::nullopt;
}

TEST(IdArgsTest, TableOfInputs) {
  ASSERT_GE(rows().size(), 25u);
  for (const Row& row : rows()) {
    // Brackets keep leading and trailing white space in the input visible in failure output.
    SCOPED_TRACE("input: [" + row.input + "]");
    const std::string& in = row.input;
    EXPECT_EQ(parse_id_from_text(in), row.link);
    EXPECT_EQ(check_uuid(in), row.uuid);

    // Dashed-form parsers: the value as given, or their own label and hint.
    const std::string dashed_tail = "`. Expected a UUID. Hint: ";
    struct Dashed {
      ParsedArg<std::string> (*parse)(std::string_view);
      std::string reason;
      // Only the attempt run parser lower-cases, so its expected value is the row's link (kA for
      // kAUpper) while the others return the input unchanged.
      bool lower;
    };
    const Dashed dashed_parsers[] = {
        {parse_worker_id_arg,
         "Invalid worker ID `" + in + dashed_tail +
             "Pass the worker ID, not the worker name. Run `brv workers list` to look up the correct ID.",
         false},
        {parse_run_id_arg,
         "Invalid run ID `" + in + dashed_tail + "Run `brv workers runs list <worker-id>` to look up the correct run ID.",
         false},
        {parse_workflow_run_id_arg,
         "Invalid workflow run ID `" + in + dashed_tail +
             "Run `brv apps workflows runs list` to look up the correct run ID.",
         false},
        {parse_attempt_run_id_arg,
         "Invalid attempt run ID `" + in + dashed_tail +
             "Copy the attempt run ID from `brv apps workflows runs get` or `runs logs` output.",
         true},
        {parse_app_id_arg,
         "Invalid app ID `" + in + dashed_tail + "Copy the app ID from the app's `app.json`, or from its install link.",
         false},
        {parse_workspace_id_arg,
         "Invalid workspace ID `" + in + dashed_tail + "Copy the workspace ID from your Brivel workspace settings.",
         false},
    };
    for (const Dashed& d : dashed_parsers) {
      const auto parsed = d.parse(in);
      // ASSERT stops the row on a mismatch, so the branch below reads the side the parser actually
      // produced.
      ASSERT_EQ(parsed.ok(), row.dashed);
      if (parsed) {
        // The dashed parsers accept only the exact dashed form with no surrounding white space;
        // compact or trimmed spellings are refused.
        EXPECT_EQ(parsed.value(), d.lower ? *row.link : in);
      } else {
        EXPECT_EQ(parsed.error().reason, d.reason);
      }
    }

    const auto collection = parse_collection_id_arg(in);
    EXPECT_EQ(accepted(collection), row.collection);
    if (!collection) {
      EXPECT_EQ(collection.error().reason, "Invalid collection ID `" + in + "`. Expected a non-nil UUID.");
    }

    const auto data_source_id = parse_data_source_id_arg(in);
    // Data-source, database-or-data-source and page parsers accept exactly what the link rule
    // finds, each with its own refusal; e.g. kSite + kACompactUpper yields kA for all three.
    EXPECT_EQ(accepted(data_source_id), row.link);
    if (!data_source_id) {
      EXPECT_EQ(data_source_id.error().reason,
                "Invalid database `" + in +
                    "`. Expected a Brivel data source ID or a link to a Brivel database. Hint: Copy the database "
                    "link from Brivel, or run `brv datasources resolve <database-id>` to look up its data source ID.");
    }

    const auto database = parse_database_or_data_source_arg(in);
    EXPECT_EQ(accepted(database), row.link);
    if (!database) {
      EXPECT_EQ(database.error().reason,
                "Invalid database or data source `" + in + "`. Expected a UUID or a link to a Brivel database.");
    }

    const auto page_id = parse_page_id_arg(in);
    EXPECT_EQ(accepted(page_id), row.link);
    if (!page_id) {
      EXPECT_EQ(page_id.error().reason, "Invalid page `" + in +
                                      "`. Expected a Brivel page ID or a link to a Brivel page. Hint: Copy the page "
                                      "link from Brivel with \"Copy link\".");
    }

    const auto target = parse_target_arg(in);
    EXPECT_EQ(accepted(target), row.target);
    if (!target) {
      EXPECT_EQ(target.error().reason, "Invalid ID or URL `" + in + "`. Expected a UUID or a Brivel URL.");
    }
  }
}

TEST(IdArgsTest, AttemptParserLowerCasesOthersKeepCase) {
  EXPECT_EQ(parse_attempt_run_id_arg(kAUpper).value(), kA);
  EXPECT_EQ(parse_worker_id_arg(kAUpper).value(), kAUpper);
  EXPECT_EQ(parse_workspace_id_arg(kAUpper).value(), kAUpper);
}

TEST(IdArgsTest, FullReasonTextOfAWorkerName) {
  EXPECT_EQ(parse_worker_id_arg("my-worker").error().reason,
            "Invalid worker ID `my-worker`. Expected a UUID. Hint: Pass the worker ID, not the worker name. "
            "Run `brv workers list` to look up the correct ID.");
  // expect_dashed_uuid is the shared builder: label and hint go in verbatim, and a leading space
  // is refused and echoed inside the backticks.
  EXPECT_EQ(expect_dashed_uuid(" " + kA, "workspace ID", "Check it.").error().reason,
            "Invalid workspace ID ` " + kA + "`. Expected a UUID. Hint: Check it.");
}

// The checks wrap the same rules in a Status whose User error keeps reason and hint apart, where
// the parsers join them with " Hint: "; a User error exits with 1.
TEST(IdArgsTest, ChecksFailWithUserErrorAndHint) {
  EXPECT_TRUE(check_worker_id_arg(kAUpper).ok());
  EXPECT_TRUE(check_run_id_arg(kNil).ok());
  EXPECT_TRUE(check_project_file_id(kA, "worker ID in workers.json", "Fix it.").ok());

  const Status worker = check_worker_id_arg("my-worker");
  ASSERT_FALSE(worker.ok());
  EXPECT_TRUE(worker.error().is(CliError::Kind::User));
  EXPECT_EQ(error::exit_code(worker.error()), 1);
  EXPECT_EQ(worker.error().message(), "Invalid worker ID `my-worker`. Expected a UUID.");
  EXPECT_EQ(worker.error().hint(),
            "Pass the worker ID, not the worker name. Run `brv workers list` to look up the correct ID.");

  // A compact ID fails the dashed checks even though check_uuid accepts it.
  const Status run = check_run_id_arg(kACompact);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error().message(), "Invalid run ID `" + kACompact + "`. Expected a UUID.");
  EXPECT_EQ(run.error().hint(), "Run `brv workers runs list <worker-id>` to look up the correct run ID.");

  // The caller's label follows "Invalid " and the caller's hint is used unchanged, e.g. "Invalid
  // worker ID in workers.json `abc`".
  const Status stored = check_project_file_id("abc", "worker ID in workers.json", "Fix the file.");
  ASSERT_FALSE(stored.ok());
  EXPECT_TRUE(stored.error().is(CliError::Kind::User));
  EXPECT_EQ(stored.error().message(), "Invalid worker ID in workers.json `abc`. Expected a UUID.");
  EXPECT_EQ(stored.error().hint(), "Fix the file.");
}

TEST(IdReferenceTest, FieldsOfALink) {
  // The first valid v wins (kB; the later v=kCCompact is ignored), p fills peek_page_id and the
  // fragment fills block_id; any v marks a data source. ID parts come back dashed though given
  // compact.
  const auto ref = analyse_id_reference(kSite + "Tasks-" + kACompact + "?v=" + kBCompact + "&p=" + kC +
                                        "&v=" + kCCompact + "#" + kBCompact);
  ASSERT_TRUE(ref.has_value());
  IdReference expected;
  expected.id = kA;
  expected.peek_page_id = kC;
  expected.view_id = kB;
  expected.block_id = kB;
  expected.bare = false;
  expected.data_source = true;
  EXPECT_EQ(*ref, expected);
}

TEST(IdReferenceTest, InvalidViewLeavesFieldForALaterParameter) {
  // An invalid v value is skipped rather than ending the search: v=x is ignored, kB taken and the
  // later kC ignored.
  const auto ref = analyse_id_reference(kSite + "T-" + kACompact + "?v=x&v=" + kB + "&v=" + kC);
  ASSERT_TRUE(ref.has_value());
  EXPECT_EQ(ref->view_id, kB);
  EXPECT_TRUE(ref->data_source);
  EXPECT_FALSE(ref->peek_page_id.has_value());
  EXPECT_FALSE(ref->block_id.has_value());
}

TEST(IdReferenceTest, PercentEncodedQueryNamesAndValuesAreDecoded) {
  // Parameter names and values are percent-decoded before matching: the name escape becomes p and
  // the trailing escape supplies the last digit of kBCompact, so peek_page_id is kB.
  const auto ref = analyse_id_reference(kSite + "T-" + kACompact + "?%70=" + kBCompact.substr(0, 31) + "%39");
  ASSERT_TRUE(ref.has_value());
  EXPECT_EQ(ref->peek_page_id, kB);
}

TEST(IdReferenceTest, BareTextHasNoLinkParts) {
  const auto ref = analyse_id_reference("Plan-" + kACompact);
  ASSERT_TRUE(ref.has_value());
  EXPECT_EQ(*ref, (IdReference{kA, std::nullopt, std::nullopt, std::nullopt, true, false}));
}

TEST(IdReferenceTest, WhatCountsAsALink) {
  struct Case {
    std::string text;
    bool bare;
    bool data_source;
  };
  // Scheme and host match in any case, the path is normalized before the ds segment is sought, and
  // that segment is case-sensitive; a custom scheme still counts. A host with a space, an
  // out-of-range port or no scheme make the text bare, yet the trailing ID is still found.
  const Case cases[] = {
      {"http://localhost:3000/ds/" + kACompact, false, true},
      {"HTTPS://WWW.BRIVEL.SO/ds/" + kACompact, false, true},
      {"https://www.brivel.so/x/../ds/" + kACompact, false, true},
      {"https://www.brivel.so/DS/" + kACompact, false, false},
      {"brivel://open/ds/" + kACompact, false, true},
      {"https://" + kACompact, false, false},
      {"https:///" + kACompact, false, false},  // extra slashes before the host are skipped
      {"http://exa mple.com/" + kACompact, true, false},
      {"https://host:99999/" + kACompact, true, false},
      {"/ds/" + kACompact, true, false},
      {"1-" + kACompact, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto ref = analyse_id_reference(c.text);
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->id, kA);
    EXPECT_EQ(ref->bare, c.bare);
    EXPECT_EQ(ref->data_source, c.data_source);
  }
}

TEST(IdReferenceTest, FragmentWithSpaceIsNotAnId) {
  // A browser encodes the space, so the fragment no longer is a UUID.
  const auto ref = analyse_id_reference(kSite + "P-" + kACompact + "# " + kB);
  ASSERT_TRUE(ref.has_value());
  // The page ID is still found; only block_id stays empty.
  EXPECT_FALSE(ref->block_id.has_value());
}

TEST(IdTextTest, TrimsOnlyUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space("\xe2\x80\x83 a b\xe2\x80\xa8\r"), "a b");  // em space, line separator
  EXPECT_EQ(trim_white_space("\xe2\x80\x8b" "a"), "\xe2\x80\x8b" "a");   // zero-width space is not white space
  EXPECT_EQ(trim_white_space("   "), "");
  EXPECT_EQ(trim_white_space("\xff a \xff"), "\xff a \xff");  // invalid bytes stop the trim
}

}  // namespace
}  // namespace brv::ids
