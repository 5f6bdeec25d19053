/*
 * Tests parse_inline_inputs, which turns command-line items into headers, query pairs and a JSON
 * body. The item forms are Name:value for headers, name==value for query pairs, path=value for
 * string assignments and path:=json for raw JSON. The read helper flattens each result into one
 * line, so every case is a single string comparison. Cases cover which separator wins, body path
 * syntax, type clashes between items, and the caps on array index, nesting depth and total null
 * padding. Further tests cover parse_api_inputs, which wraps errors with a hint and an exit code,
 * and parse_body_path on its own.
 */
#include "public_api/request_items.h"

#include <gtest/gtest.h>

#include "error/cli_error.h"
#include "json/value_writer.h"

namespace brv::public_api {
namespace {

// The items read, as "headers | query | body" with the body as compact JSON
// ("-" when absent), or "error: <message>".
std::string read(const std::vector<std::string>& items) {
  ItemResult<InlineInputs> result = parse_inline_inputs(items);
  if (!result) return "error: " + result.error().message;
  const InlineInputs& in = *result;
  std::string out;
  // Headers and query pairs print in item order. Repeated names all stay, as the X:1, X:2 case
  // shows.
  for (const auto& [name, value] : in.headers) out += "[" + name + "=" + value + "]";
  out += " | ";
  for (const auto& [name, value] : in.query) out += "[" + name + "=" + value + "]";
  out += " | ";
  // The "-" tells "no body item at all" apart from a body that is an empty object.
  out += in.body ? json::to_compact_text(*in.body) : "-";
  return out;
}

// Worked trace of tags[]=a, tags[]=b, tags[3]=d: the two [] items append at indexes 0 and 1, then
// index 3 pads index 2 with null, giving ["a","b",null,"d"]. In a[007] the leading zeros read as
// 7, and a[1] later fills one padded slot. X-Thing:a==b becomes the query name X-Thing:a, so == is
// found ahead of the header colon. A later item replaces an earlier scalar, and a null can turn
// into an object.
TEST(RequestItemsTest, WorkedExamplesAndFailures) {
  struct Case {
    std::vector<std::string> items;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"Accept:application/json", "page_size==100", "parent[page_id]=abc123", "archived:=true"},
       "[Accept=application/json] | [page_size=100] | {\"archived\":true,\"parent\":{\"page_id\":\"abc123\"}}"},
      {{"properties[foo]=bar", "properties[count]:=10"}, " |  | {\"properties\":{\"count\":10,\"foo\":\"bar\"}}"},
      {{"children[][paragraph][rich_text][0][text][content]=Hello"},
       " |  | {\"children\":[{\"paragraph\":{\"rich_text\":[{\"text\":{\"content\":\"Hello\"}}]}}]}"},
      {{"tags[]=a", "tags[]=b", "tags[3]=d"}, " |  | {\"tags\":[\"a\",\"b\",null,\"d\"]}"},
      {{"a=1", "a[b]=2"}, "error: attempted to access key of non-object (string): \"1\""},
      {{}, " |  | -"},
      {{""}, "error: unexpected input: "},
      {{"nosep"}, "error: unexpected input: nosep"},
      // ":=" right parts
      {{"a:="}, "error: invalid JSON value in a:=: EOF while parsing a value at line 1 column 0"},
      {{"a:=1 x"}, "error: invalid JSON value in a:=1 x: trailing characters at line 1 column 3"},
      {{"a:= [1, 2] "}, " |  | {\"a\":[1,2]}"},
      {{"a:={\"x\":1,\"x\":2}"}, " |  | {\"a\":{\"x\":2}}"},
      {{"a[x:y=z.w]:=1"}, " |  | {\"a\":{\"x:y=z.w\":1}}"},
      {{"a[x:=y]:=1"}, "error: unexpected input: a[x:=y]:=1"},
      // "==" before ":"
      {{"X-Thing:a==b"}, " | [X-Thing:a=b] | -"},
      {{"X=Thing:a==b"}, "error: unexpected input: X=Thing:a==b"},
      {{"q==a=b:c"}, " | [q=a=b:c] | -"},
      {{"q=="}, " | [q=] | -"},
      {{"==x"}, "error: unexpected input: ==x"},
      {{"X-A:b:=c"}, "error: unexpected input: X-A:b:=c"},
      // headers: value as written, names restricted
      {{"X-A: b=c:d"}, "[X-A= b=c:d] |  | -"},
      {{"X-A:"}, "[X-A=] |  | -"},
      {{"a=b:c"}, "error: unexpected input: a=b:c"},
      {{"a b:c"}, "error: unexpected input: a b:c"},
      {{"\xc3\xa9:c"}, "error: unexpected input: \xc3\xa9:c"},
      {{"\xc3\xa9=c"}, " |  | {\"\xc3\xa9\":\"c\"}"},
      {{"X:1", "X:2", "q==1", "q==2"}, "[X=1][X=2] | [q=1][q=2] | -"},
      // body paths
      {{".a=1"}, " |  | {\"a\":\"1\"}"},
      {{"a]=1"}, " |  | {\"a]\":\"1\"}"},
      {{"a..b=1"}, "error: unexpected input: a..b=1"},
      {{"a.=1"}, "error: unexpected input: a.=1"},
      {{"=1"}, "error: unexpected input: =1"},
      {{"a[b=1"}, "error: unexpected input: a[b=1"},
      {{"a.0=x"}, " |  | {\"a\":[\"x\"]}"},
      {{"a.1b=x"}, " |  | {\"a\":[null,{\"b\":\"x\"}]}"},
      {{"a[007]=x", "a[1]=y"}, " |  | {\"a\":[null,\"y\",null,null,null,null,null,\"x\"]}"},
      {{"a=", "a=2"}, " |  | {\"a\":\"2\"}"},
      {{"a[b]=1", "a:=3"}, " |  | {\"a\":3}"},
      {{"a:=null", "a[b]=1"}, " |  | {\"a\":{\"b\":\"1\"}}"},
      {{"[]=x", "[]=y"}, " |  | [\"x\",\"y\"]"},
      {{"0=x"}, " |  | [\"x\"]"},
      {{"a=1", "0=x"}, "error: attempted to access index of non-array (object): {\"a\":\"1\"}"},
      {{"a=1", "[]=x"}, "error: attempted to access end of non-array (object): {\"a\":\"1\"}"},
      {{"a:=[1]", "a[b]=x"}, "error: attempted to access key of non-object (array): [1]"},
      {{"a:=5", "a[]=x"}, "error: attempted to access end of non-array (number): 5"},
      {{"a:=true", "a[0]=x"}, "error: attempted to access index of non-array (bool): true"},
  };
  for (const Case& c : cases) {
    std::string label;
    // Quoting each item keeps empty items visible in the failure label.
    for (const auto& item : c.items) label += "'" + item + "' ";
    EXPECT_EQ(read(c.items), c.expected) << label;
  }
}

// An index above 100000 fails with a message instead of allocating. A value past the 64-bit range
// gives the same "too large" message as 2^64-1. Exactly 100000 is accepted.
TEST(RequestItemsTest, HugeIndexesAndDeepPathsFailInsteadOfExhaustingTheProcess) {
  EXPECT_EQ(read({"a[18446744073709551615]=x"}),
            "error: array index in a[18446744073709551615]=x is too large (at most 100000)");
  EXPECT_EQ(read({"a[99999999999999999999999]=x"}),
            "error: array index in a[99999999999999999999999]=x is too large (at most 100000)");
  EXPECT_EQ(read({"a[100000]=x"}).substr(0, 10), " |  | {\"a\"");

  // 128 [k] segments go one past the 127-level limit. substr(3) drops one segment, leaving 127
  // levels, which is accepted.
  std::string deep;
  for (int i = 0; i < 128; ++i) deep += "[k]";
  EXPECT_EQ(read({deep + "=x"}),
            "error: body path in " + deep + "=x is nested too deeply (at most 127 levels)");
  EXPECT_EQ(read({deep.substr(3) + "=x"}).substr(0, 11), " |  | {\"k\":");
}

TEST(RequestItemsTest, ThePaddingOfAllItemsIsCappedTogether) {
  std::vector<std::string> items;
  // Each item pads 99999 nulls, so nine items give 899991, within 1000000. Eleven items give
  // 1099989, over the cap. The cap counts across all items, not per item.
  for (int i = 0; i < 9; ++i) items.push_back("k" + std::to_string(i) + "[99999]=1");
  // Nine arrays of 100000 elements: 899991 padding nulls, within the cap.
  EXPECT_EQ(read(items).substr(0, 7), " |  | {");
  items.push_back("k9[99999]=1");
  items.push_back("k10[99999]=1");
  EXPECT_EQ(read(items), "error: array indexes pad the body with more than 1000000 null elements in all");
  // Filling an index already padded adds nothing.
  std::vector<std::string> same(50, "a[99999]=1");
  EXPECT_EQ(read(same).substr(0, 10), " |  | {\"a\"");
}

TEST(RequestItemsTest, ParseApiInputsWrapsTheMessage) {
  // A valid first item does not save the call; the bad second item fails the whole list.
  Result<InlineInputs> failed = parse_api_inputs({"ok==1", "bad"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Failed to parse inline request input: unexpected input: bad");
  EXPECT_EQ(failed.error().hint(), "Use `Header:Value`, `name==value`, `path=value`, or `path:=json`.");
  EXPECT_EQ(error::exit_code(failed.error()), 5);

  // An empty item list succeeds with no headers and no body.
  Result<InlineInputs> empty = parse_api_inputs({});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->headers.empty());
  EXPECT_FALSE(empty->body.has_value());
}

TEST(RequestItemsTest, BodyPathSegments) {
  // Both . and [...] separate segments, [] means append, and a run of digits followed by letters
  // splits into an index and a key. So "2[3]7y" gives indexes 2, 3 and 7, then key y.
  std::optional<BodyPath> path = parse_body_path("children[][paragraph].x.2[3]7y");
  ASSERT_TRUE(path);
  const BodyPath expected = {PathKey{"children"}, PathAppend{}, PathKey{"paragraph"}, PathKey{"x"},
                             PathIndex{2}, PathIndex{3}, PathIndex{7}, PathKey{"y"}};
  EXPECT_EQ(*path, expected);
  // An empty path and an unclosed bracket both give nullopt rather than a partial path.
  EXPECT_FALSE(parse_body_path(""));
  EXPECT_FALSE(parse_body_path("a["));
}

}  // namespace
}  // namespace brv::public_api
