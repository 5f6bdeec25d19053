#include "api/trace.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/reason_phrases.h"
#include "support/captured_file.h"

namespace brv::api {
namespace {

using Lines = std::vector<std::string>;

std::vector<std::string> concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(TraceTest, JsonRequestAndResponseGolden) {
  HttpHeaders request_headers{{"Content-Type", "application/json"},
                              {"Brivel-Version", "2025-01-01"},
                              {"Authorization", "Bearer tok_secret"}};
  HttpHeaders response_headers{{"x-request-id", "req_1"},
                               {"content-type", "application/json; charset=utf-8"},
                               {"content-length", "22"}};
  Lines lines = concat({
      request_trace_lines("POST", "https://api.example/v1/pages?limit=2", request_headers, false),
      json_body_trace_lines(nlohmann::json::parse(R"({"x":1})"), kTraceSent, false),
      response_trace_lines(200, response_headers, false),
      response_body_trace_lines(R"({"b":1,"a":[]})", "application/json; charset=utf-8", false),
  });
  EXPECT_EQ(lines, (Lines{
                       "> POST https://api.example/v1/pages?limit=2",
                       "> authorization: <redacted>",
                       "> brivel-version: 2025-01-01",
                       "> content-type: application/json",
                       "> {",
                       ">   \"x\": 1",
                       "> }",
                       "< 200 OK",
                       "< content-length: 22",
                       "< content-type: application/json; charset=utf-8",
                       "< x-request-id: req_1",
                       "< {",
                       "<   \"a\": [],",
                       "<   \"b\": 1",
                       "< }",
                   }));
}

TEST(TraceTest, CredentialHeadersAreRedactedUnlessUnsafe) {
  HttpHeaders headers{{"Authorization", "Bearer tok_secret"},
                      {"proxy-authorization", "Basic dXNlcjpwdw=="},
                      {"Cookie", "session=abc"},
                      {"set-cookie", "b=2"},
                      {"set-cookie", "a=1"},
                      {"x-other", "visible"}};
  EXPECT_EQ(response_trace_lines(404, headers, false), (Lines{
                                                           "< 404 Not Found",
                                                           "< authorization: <redacted>",
                                                           "< cookie: <redacted>",
                                                           "< proxy-authorization: <redacted>",
                                                           "< set-cookie: <redacted>",
                                                           "< set-cookie: <redacted>",
                                                           "< x-other: visible",
                                                       }));
  EXPECT_EQ(response_trace_lines(404, headers, true), (Lines{
                                                          "< 404 Not Found",
                                                          "< authorization: Bearer tok_secret",
                                                          "< cookie: session=abc",
                                                          "< proxy-authorization: Basic dXNlcjpwdw==",
                                                          "< set-cookie: a=1",
                                                          "< set-cookie: b=2",
                                                          "< x-other: visible",
                                                      }));
}

TEST(TraceTest, ShownHeaderValues) {
  struct Case {
    const char* name;
    std::string value;
    bool unsafe;
    const char* shown;
  };
  for (const Case& c : {
           Case{"x-a", "plain", false, "plain"},
           Case{"x-a", "a\tb", false, "a\tb"},
           Case{"x-a", "", false, ""},
           Case{"x-a", "caf\xC3\xA9", false, "<non-utf8>"},
           Case{"x-a", "caf\xC3\xA9", true, "<non-utf8>"},
           Case{"x-a", "bell\x07", false, "<non-utf8>"},
           Case{"x-a", "del\x7f", false, "<non-utf8>"},
           Case{"AUTHORIZATION", "Bearer x", false, "<redacted>"},
           Case{"authorization", "caf\xC3\xA9", true, "<non-utf8>"},
       }) {
    EXPECT_EQ(header_value_for_trace(c.name, c.value, c.unsafe), c.shown) << c.name << " " << c.value;
  }
}

TEST(TraceTest, StatusTexts) {
  EXPECT_EQ(trace_status_text(200), "200 OK");
  EXPECT_EQ(trace_status_text(599), "599");
  EXPECT_EQ(trace_status_text(418), "418");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
  EXPECT_EQ(status_text(100), "100 Continue");
  EXPECT_EQ(status_text(511), "511 Network Authentication Required");
  EXPECT_EQ(status_text(304), "304 Not Modified");
}

TEST(TraceTest, ResponseBodyRules) {
  struct Case {
    std::string body;
    std::optional<std::string> type;
    Lines lines;
  };
  const std::string json = "application/json; charset=utf-8";
  for (const Case& c : {
           Case{"", json, {"< <empty body>"}},
           Case{"", std::nullopt, {"< <empty body>"}},
           Case{"oops", json, {"< oops"}},
           Case{"[]", "application/problem+json", {"< []"}},
           Case{"<svg>\n</svg>\n", "image/svg+xml", {"< <svg>", "< </svg>"}},
           Case{"hello", "Text/Plain", {"< <binary body, 5 bytes>"}},
           Case{"abc", std::nullopt, {"< <binary body, 3 bytes>"}},
           Case{"abc", "application/octet-stream", {"< <binary body, 3 bytes>"}},
           Case{"a\r\nb\n", "text/plain", {"< a", "< b"}},
           Case{"a\n\nb", "text/plain", {"< a", "< ", "< b"}},
           Case{"\xff\xfe", "text/plain", {"< <binary body, 2 bytes>"}},
           Case{"{\"a\":\xff}", json, {"< <binary body, 7 bytes>"}},
           Case{"red \x1b[31mX\x1b[0m", "text/plain", {"< red X"}},
       }) {
    EXPECT_EQ(response_body_trace_lines(c.body, c.type, false), c.lines) << c.body;
  }
}

TEST(TraceTest, SecretBodyMembersAreRedactedUnlessUnsafe) {
  const std::string body = R"({"accessToken":"tok_live","expiresIn":60})";
  EXPECT_EQ(response_body_trace_lines(body, "application/json", false),
            (Lines{"< {", "<   \"accessToken\": \"[REDACTED]\",", "<   \"expiresIn\": 60", "< }"}));
  EXPECT_EQ(response_body_trace_lines(body, "application/json", true),
            (Lines{"< {", "<   \"accessToken\": \"tok_live\",", "<   \"expiresIn\": 60", "< }"}));
  // A text body naming a secret field is withheld whole.
  EXPECT_EQ(response_body_trace_lines("accessToken=tok_live", "text/plain", false), (Lines{"< [REDACTED body]"}));
  EXPECT_EQ(response_body_trace_lines("accessToken=tok_live", "text/plain", true), (Lines{"< accessToken=tok_live"}));
  // A request body as well.
  EXPECT_EQ(json_body_trace_lines(nlohmann::json{{"accessToken", "t"}}, kTraceSent, false),
            (Lines{"> {", ">   \"accessToken\": \"[REDACTED]\"", "> }"}));
}

TEST(TraceTest, JsonBodyLines) {
  EXPECT_EQ(json_body_trace_lines(nlohmann::json::object(), kTraceSent, false), (Lines{"> {}"}));
  EXPECT_EQ(json_body_trace_lines(nlohmann::json{{"n", {{"z", nullptr}, {"a", {1, 2}}}}}, kTraceReceived, false),
            (Lines{"< {", "<   \"n\": {", "<     \"a\": [", "<       1,", "<       2", "<     ],",
                   "<     \"z\": null", "<   }", "< }"}));
  EXPECT_EQ(json_body_trace_lines(nlohmann::json("bad \xff"), kTraceSent, false), (Lines{"> <unserializable body>"}));
}

TEST(TraceTest, ContentTypeForTheBodyTrace) {
  EXPECT_EQ(trace_content_type({{"content-type", "text/plain"}}), "text/plain");
  EXPECT_EQ(trace_content_type({{"content-type", "text/pl\xC3\xA4in"}}), std::nullopt);
  EXPECT_EQ(trace_content_type({{"x", "y"}}), std::nullopt);
}

TEST(TraceTest, UrlIsShownAsTheParserSerialisesIt) {
  EXPECT_EQ(url_for_trace("http://127.0.0.1:8080/api/v3/x?a=1"), "http://127.0.0.1:8080/api/v3/x?a=1");
  EXPECT_EQ(url_for_trace("https://api.example"), "https://api.example/");
  EXPECT_EQ(url_for_trace("not a url"), "not a url");
  EXPECT_EQ(url_for_trace("https://ann:s3cret@api.example/x"), "https://ann:redacted@api.example/x");
  EXPECT_EQ(url_for_trace("https://ann:s3cret@api.example/x", true), "https://ann:s3cret@api.example/x");
  EXPECT_EQ(url_for_trace("https://ann@api.example/x"), "https://ann@api.example/x");
}

TEST(TraceTest, LinesAreDimOnlyWhereColoursAreOn) {
  Lines lines{"> GET https://x.example/", "> authorization: <redacted>"};
  testing::CapturedFile colored, plain;
  output::ColorStream on(colored.fd(), output::ColorKind::PassThrough);
  output::ColorStream off(plain.fd(), output::ColorKind::Strip);
  write_trace_lines(on, lines);
  write_trace_lines(off, lines);
  EXPECT_EQ(colored.contents(),
            "\x1b[2m> GET https://x.example/\x1b[0m\n"
            "\x1b[2m> authorization: <redacted>\x1b[0m\n");
  EXPECT_EQ(plain.contents(), "> GET https://x.example/\n> authorization: <redacted>\n");
}

TEST(TraceTest, AFailedWriteIsIgnored) {
  output::ColorStream closed(-1, output::ColorKind::Strip);
  write_trace_lines(closed, {"> GET https://x.example/"});  // returns normally
}

}  // namespace
}  // namespace brv::api
