#include "records/field_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/registry.h"

namespace brv::records {
namespace {

enum class Shade { Light, DarkGrey };
BRV_DECLARE_ENUM(Shade);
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
  ASSERT_EQ(d.fields.size(), 7u);
  EXPECT_EQ(d.fields[0].type->kind, Kind::String);
  EXPECT_EQ(d.fields[0].read, Read::Required);
  EXPECT_TRUE(d.fields[0].matches("label"));
  EXPECT_TRUE(d.fields[0].matches("title"));
  EXPECT_FALSE(d.fields[0].matches("titl"));
  EXPECT_EQ(d.fields[1].type->kind, Kind::Optional);
  EXPECT_EQ(d.fields[1].type->element->kind, Kind::Int);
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
  void* opt = count.get(&o);
  EXPECT_FALSE(count.type->optional->has_value(opt));
  set_unsigned(*count.type->element, count.type->optional->emplace(opt), 7);
  EXPECT_EQ(o.count, 7u);

  const Field& items = d.fields[2];
  void* elem = items.type->list->append(items.get(&o));
  const Field& id = items.type->element->record().fields[0];
  static_cast<std::string*>(id.get(elem))->push_back('x');
  ASSERT_EQ(o.items.size(), 1u);
  EXPECT_EQ(o.items[0].id, "x");

  const Field& extra = d.fields[4];
  o.extra["k"] = 5;
  void* slot = extra.type->map->assign_default(extra.get(&o), "k");
  EXPECT_TRUE(static_cast<nlohmann::json*>(slot)->is_null());

  const Field& shade = d.fields[5];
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

}  // namespace
}  // namespace brv::records
