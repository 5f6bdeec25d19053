/*
 * Checks the record tables that the BRV_DEFINE_* macros build. Each test looks a table up with
 * record_desc on a typed null pointer, then inspects its fields, kinds and read/write rules, or
 * drives members through the type-erased get, set and container hooks. The last test reads and
 * writes whole JSON through read_bytes and to_compact. The assertions address Outer's fields by
 * index, and the tag entry takes index 3, so reordering Outer's definition means renumbering them.
 * Embedding flattens Middle and Core into Twin's own field list.
 */
#include "records/field_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/record_reader.h"
#include "records/record_writer.h"
#include "records/registry.h"

namespace brv::records {
namespace {

enum class Shade { Light, DarkGrey };
BRV_DECLARE_ENUM(Shade);
// Texts are given in enumerator order, so Light is index 0 and DarkGrey index 1; the tests below
// use index 1 and expect "dark_grey".
BRV_DEFINE_ENUM(Shade, "light", "dark_grey");

struct Inner {
  std::string id;
};
BRV_DECLARE_RECORD(Inner);
BRV_DEFINE_RECORD(Inner, field<&Self::id>("id"));

struct Strict {
  std::string text;
};
BRV_DECLARE_RECORD(Strict);
// The strict macro sets deny_unknown on the table, while Inner, defined with the plain macro,
// leaves it false.
BRV_DEFINE_STRICT_RECORD(Strict, field<&Self::text>("text"));

TEST(FieldTable, StrictRecordsRefuseUnknownMembers) {
  EXPECT_FALSE(record_desc(static_cast<const Inner*>(nullptr)).deny_unknown);
  EXPECT_TRUE(record_desc(static_cast<const Strict*>(nullptr)).deny_unknown);
}

struct Outer {
  std::string name;
  std::optional<std::uint32_t> count;
  std::vector<Inner> items;
  std::map<std::string, nlohmann::json> extra;
  Shade shade = Shade::Light;
  std::int16_t small = 0;
};
BRV_DECLARE_RECORD(Outer);
// A field with no Read rule is read as required, while a std::optional member is read as optional.
// The alias string lists extra input names split by '|'. tag adds an entry with no member that
// still takes an index in fields.
BRV_DEFINE_RECORD(Outer,
    field<&Self::name>("name", alias("title|label")),
    field<&Self::count>("count", Write::OmitWhenAbsent),
    field<&Self::items>("items", Read::Default, Write::OmitWhenEmpty),
    tag("kind", "outer"),
    field<&Self::extra>("extra"),
    field<&Self::shade>("shade"),
    field<&Self::small>("small"));

TEST(FieldTable, DescribesMembersRulesAndKinds) {
  const RecordDesc& d = record_desc(static_cast<const Outer*>(nullptr));
  EXPECT_EQ(d.name, "Outer");
  // Seven entries: six members plus the tag, in the order written in the definition.
  ASSERT_EQ(d.fields.size(), 7u);
  EXPECT_EQ(d.fields[0].type->kind, Kind::String);
  EXPECT_EQ(d.fields[0].read, Read::Required);
  EXPECT_TRUE(d.fields[0].matches("label"));
  EXPECT_TRUE(d.fields[0].matches("title"));
  // Names match whole: a prefix of an alias does not match.
  EXPECT_FALSE(d.fields[0].matches("titl"));
  EXPECT_EQ(d.fields[1].type->kind, Kind::Optional);
  EXPECT_EQ(d.fields[1].type->element->kind, Kind::Int);
  // int_size counts bytes, 4 for std::uint32_t, and signedness is kept apart in is_signed.
  EXPECT_EQ(d.fields[1].type->element->int_size, 4);
  EXPECT_FALSE(d.fields[1].type->element->is_signed);
  EXPECT_EQ(d.fields[1].read, Read::Optional);
  EXPECT_EQ(d.fields[1].write, Write::OmitWhenAbsent);
  EXPECT_EQ(d.fields[2].type->kind, Kind::List);
  EXPECT_EQ(d.fields[2].type->element->kind, Kind::Record);
  EXPECT_EQ(d.fields[2].type->element->record().name, "Inner");
  EXPECT_TRUE(d.fields[3].is_tag());
  EXPECT_EQ(d.fields[4].type->kind, Kind::Map);
  EXPECT_TRUE(d.fields[4].type->map->sorted);
  EXPECT_EQ(d.fields[4].type->element->kind, Kind::Json);
  EXPECT_EQ(d.fields[5].type->kind, Kind::Enum);
  EXPECT_EQ(d.fields[5].type->enumeration().text(1), "dark_grey");
  EXPECT_TRUE(d.fields[6].type->is_signed);
}

TEST(FieldTable, MemberAccessAndContainerOpsWorkThroughErasedPointers) {
  const RecordDesc& d = record_desc(static_cast<const Outer*>(nullptr));
  Outer o;
  const Field& count = d.fields[1];
  // get turns the record's address into an untyped pointer to the member, and the descriptor's
  // hooks then act on that pointer without knowing Outer.
  void* opt = count.get(&o);
  EXPECT_FALSE(count.type->optional->has_value(opt));
  // emplace engages the optional and returns its payload, which set_unsigned fills using the
  // element's int description.
  set_unsigned(*count.type->element, count.type->optional->emplace(opt), 7);
  EXPECT_EQ(o.count, 7u);

  const Field& items = d.fields[2];
  // append adds a default Inner at the end and returns its address, so Inner's own field table can
  // reach into it.
  void* elem = items.type->list->append(items.get(&o));
  const Field& id = items.type->element->record().fields[0];
  static_cast<std::string*>(id.get(elem))->push_back('x');
  ASSERT_EQ(o.items.size(), 1u);
  EXPECT_EQ(o.items[0].id, "x");

  const Field& extra = d.fields[4];
  o.extra["k"] = 5;
  // assign_default replaces the existing 5 under "k" with a default json, which is null, and
  // returns that slot.
  void* slot = extra.type->map->assign_default(extra.get(&o), "k");
  EXPECT_TRUE(static_cast<nlohmann::json*>(slot)->is_null());

  const Field& shade = d.fields[5];
  // enum_set takes the enumerator index, 1 here, the same numbering that text() uses.
  shade.type->enum_set(shade.get(&o), 1);
  EXPECT_EQ(o.shade, Shade::DarkGrey);

  const Field& small = d.fields[6];
  set_signed(*small.type, small.get(&o), -5);
  EXPECT_EQ(o.small, -5);
  EXPECT_EQ(get_signed(*small.type, small.get(&o)), -5);
}

TEST(FieldTable, EnumTextsBothWays) {
  EXPECT_EQ(to_text(Shade::DarkGrey), "dark_grey");
  Shade s = Shade::Light;
  EXPECT_TRUE(from_text("dark_grey", s));
  EXPECT_EQ(s, Shade::DarkGrey);
  // Lookup is case-sensitive: a capital D finds no enumerator, so from_text returns false.
  EXPECT_FALSE(from_text("Dark_grey", s));
}

TEST(FieldTable, DefinedTablesAreRegistered) {
  auto records = registered_records();
  bool found = false;
  for (auto* r : records) found = found || r->name == "Outer";
  EXPECT_TRUE(found);
  auto enums = registered_enums();
  found = false;
  for (auto* e : enums) found = found || e->name == "Shade";
  EXPECT_TRUE(found);
}


// Embedded members: the inner record's fields stand where the member is
// declared, through two levels, for reading (object and array forms),
// writing and the secret marks.
struct Core {
  std::string id;
  std::optional<std::string> token;
};
BRV_DECLARE_RECORD(Core);
BRV_DEFINE_RECORD(Core, field<&Self::id>("id"), field<&Self::token>("token", secret(), Write::OmitWhenAbsent));

struct Middle {
  std::uint32_t rank = 0;
  Core core;
};
BRV_DECLARE_RECORD(Middle);
// embed has no name of its own; Core's id and token are spliced into Middle's fields after rank.
BRV_DEFINE_RECORD(Middle, field<&Self::rank>("rank"), embed<&Self::core>());

struct Twin {
  std::string label;
  Middle middle;
  bool last = false;
};
BRV_DECLARE_RECORD(Twin);
BRV_DEFINE_RECORD(Twin, field<&Self::label>("label"), embed<&Self::middle>(), field<&Self::last>("last"));

TEST(FieldTable, EmbeddedMembersReadAndWriteInPlace) {
  const RecordDesc& desc = record_desc(static_cast<const Twin*>(nullptr));
  std::vector<std::string_view> names;
  for (const Field& f : desc.fields) names.push_back(f.name);
  // Two levels flatten in declaration order: label, then Middle's rank, then Core's id and token,
  // then last. The secret mark survives the splice.
  EXPECT_EQ(names, (std::vector<std::string_view>{"label", "rank", "id", "token", "last"}));
  EXPECT_TRUE(desc.fields[3].secret);

  auto read = read_bytes<Twin>(R"({"last":true,"id":"c1","label":"L","token":"t","rank":7})");
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read->label, "L");
  EXPECT_EQ(read->middle.rank, 7u);
  EXPECT_EQ(read->middle.core.id, "c1");
  EXPECT_EQ(read->middle.core.token, "t");
  EXPECT_TRUE(read->last);

  // The array form follows the flattened order of five elements, and null reads as an absent
  // token.
  auto positional = read_bytes<Twin>(R"(["L", 7, "c1", null, false])");
  ASSERT_TRUE(positional.ok()) << positional.error().message();
  EXPECT_EQ(positional->middle.core.id, "c1");
  EXPECT_FALSE(positional->middle.core.token.has_value());

  auto missing = read_bytes<Twin>(R"({"label":"L","rank":1,"last":false})");
  ASSERT_FALSE(missing.ok());
  // A required field of an embedded record is reported by its own name, as if it were Twin's.
  EXPECT_NE(missing.error().message().find("missing field `id`"), std::string::npos) << missing.error().message();

  Twin twin{"L", Middle{2, Core{"c2", std::nullopt}}, true};
  auto written = to_compact(twin);
  ASSERT_TRUE(written.ok());
  // token is absent and marked OmitWhenAbsent, so it is skipped while the flattened order is kept.
  EXPECT_EQ(*written, R"({"label":"L","rank":2,"id":"c2","last":true})");
}

}  // namespace
}  // namespace brv::records
