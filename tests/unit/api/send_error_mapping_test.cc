/*
 * Tests the pieces that turn an error response into text. format_query_diagnostics and
 * query_diagnostic_path build the multi-line Ravo report. ravo_report_from_client_data decides
 * whether clientData qualifies for one. map_api_error chooses the fallback wording for bodies that
 * are not a usable named error. Its fallback cases all keep status 500 and Kind::Api, while a plan
 * refusal drops the status and builds its hint from the base URL.
 */
#include "api/send_error_mapping.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/ravo_report.h"

namespace brv::api {
namespace {

using records::QueryDiagnostic;
using records::QueryDiagnosticPathPart;

// Keys are joined with dots and indexes are wrapped in brackets. A diagnostic with an empty path
// is labelled "diagnostic", and the request ID line is left out when there is none.
TEST(RavoReportTest, FormatsDiagnosticsAndRequestId) {
  // Each path part holds an optional key and an optional index.
  std::vector<QueryDiagnostic> diagnostics{
      {"unknown_column", "No column", {{"filter", {}}, {"and", {}}, {{}, 0}, {"property", {}}}},
      {"too_wide", "Too wide", {}},
  };
  EXPECT_EQ(format_query_diagnostics("Filter is invalid", "invalid_filter", diagnostics, std::string("req_1")),
            "Filter is invalid\n"
            "  code: invalid_filter\n"
            "  filter.and[0].property: unknown_column: No column\n"
            "  diagnostic: too_wide: Too wide\n"
            "  request ID: req_1");
  EXPECT_EQ(format_query_diagnostics("m", "c", {}, std::nullopt), "m\n  code: c");
}

TEST(RavoReportTest, PathTexts) {
  struct Case {
    std::vector<QueryDiagnosticPathPart> path;
    const char* text;
  };
  // A part with neither key nor index is skipped, as "a.b" shows. A key and an index in one part
  // give "columns[2]". The largest 64-bit index prints in full.
  for (const Case& c : {
           Case{{}, ""},
           Case{{{{}, 2}}, "[2]"},
           Case{{{{}, 2}, {"a", {}}}, "[2].a"},
           Case{{{"columns", 2}}, "columns[2]"},
           Case{{{"a", {}}, {{}, {}}, {"b", {}}}, "a.b"},
           Case{{{"a", 18446744073709551615ull}}, "a[18446744073709551615]"},
       }) {
    EXPECT_EQ(query_diagnostic_path(c.path), c.text);
  }
}

TEST(RavoReportTest, ServiceTextCannotDriveTheTerminal) {
  // The escape sequence and the control byte are dropped, and a newline inside the code becomes a
  // space.
  EXPECT_EQ(format_query_diagnostics("bad\x1b[2J", "c\nd", {}, std::string("r\x07")), "bad\n  code: c d\n  request ID: r");
}

// The type must be exactly ravo_error, and a message must be present. Diagnostics may be absent
// but not null. A positional array of type, code, message, diagnostics and requestId is also
// accepted.
TEST(RavoReportTest, ClientDataThatIsNotARavoErrorGivesNoReport) {
  auto report = [](const char* json) {
    return ravo_report_from_client_data(nlohmann::json::parse(json));
  };
  EXPECT_EQ(report(R"({"type":"ravo_error","code":"c","message":"m"})"), "m\n  code: c");
  EXPECT_EQ(report(R"({"type":"ravo_error","code":"c","message":"m","requestId":"r"})"),
            "m\n  code: c\n  request ID: r");
  EXPECT_EQ(report(R"(["ravo_error","c","m",[],"r"])"), "m\n  code: c\n  request ID: r");
  EXPECT_EQ(report(R"({"type":"RAVO_ERROR","code":"c","message":"m"})"), std::nullopt);
  EXPECT_EQ(report(R"({"type":"ravo_error","code":"c","message":"m","diagnostics":null})"), std::nullopt);
  EXPECT_EQ(report(R"({"type":"ravo_error","code":"c"})"), std::nullopt);
  // A path index must be a non-negative integer, so -1, 1.5 and even 2.0 each reject the whole
  // report.
  for (const char* index : {"-1", "1.5", "2.0"}) {
    std::string json = std::string(R"({"type":"ravo_error","code":"c","message":"m","diagnostics":[)") +
                       R"({"code":"d","message":"x","path":[{"index":)" + index + "}]}]}";
    EXPECT_EQ(ravo_report_from_client_data(nlohmann::json::parse(json)), std::nullopt) << index;
  }
  // No clientData, a JSON null and a bare string all give no report.
  EXPECT_EQ(ravo_report_from_client_data(std::nullopt), std::nullopt);
  EXPECT_EQ(ravo_report_from_client_data(nlohmann::json()), std::nullopt);
  EXPECT_EQ(report("\"text\""), std::nullopt);
}

// Empty or blank bodies, and HTML after a leading space character, give the status line alone.
// Other space characters between words collapse to one space. JSON without a string name, or with
// text after it, is shown as plain text. A named error keeps the newline in its message but loses
// the escape sequence. A null clientData is ignored.
TEST(SendErrorMappingTest, BodyTextFallbacks) {
  struct Case {
    const char* body;
    const char* message;
  };
  for (const Case& c : {
           Case{"", "ctx: 500 Internal Server Error"},
           Case{" \n\t ", "ctx: 500 Internal Server Error"},
           Case{"\xC2\xA0<!doctype html>", "ctx: 500 Internal Server Error"},
           Case{"a\xE2\x80\x83" "b\xC2\x85" "c", "ctx: 500 Internal Server Error a b c"},
           Case{"null", "ctx: 500 Internal Server Error null"},
           Case{R"({"message":"m","name":null})", R"(ctx: 500 Internal Server Error {"message":"m","name":null})"},
           Case{R"({"message":"m","name":"E"}{"x":1})", R"(ctx: 500 Internal Server Error {"message":"m","name":"E"}{"x":1})"},
           Case{"esc\x1b[31m red", "ctx: 500 Internal Server Error esc red"},
           Case{R"({"message":"multi\nline \u001b[1m","name":"E","code":"x"})", "ctx (500 Internal Server Error E): multi\nline "},
           Case{R"({"message":"m","name":"E","clientData":null})", "ctx (500 Internal Server Error E): m"},
       }) {
    CliError e = map_api_error(500, c.body, "ctx", "https://x.example");
    EXPECT_EQ(e.message(), c.message) << c.body;
    EXPECT_EQ(e.status(), 500) << c.body;
    EXPECT_EQ(e.kind(), CliError::Kind::Api) << c.body;
  }
}

// However many slashes end the base URL, the hint has exactly one before the query. A plan refusal
// carries no status, even at 400.
TEST(SendErrorMappingTest, PlanRefusalHintUsesTheBaseUrlWithoutTrailingSlashes) {
  const char* body = R"({"message":"m","name":"WorkersPlanNotHighEnoughError"})";
  for (const char* base : {"https://app.example", "https://app.example/", "https://app.example///"}) {
    CliError e = map_api_error(400, body, "ctx", base);
    EXPECT_EQ(e.hint(),
              "Start a free trial today to deploy and start using your worker: https://app.example/?target=workers_trial");
    EXPECT_EQ(e.status(), std::nullopt);
  }
}

}  // namespace
}  // namespace brv::api
