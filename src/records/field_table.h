#pragma once

// Field tables: how a record (a plain struct) is declared once and then read
// and written as JSON by generic code.
//
// DECLARING A RECORD
//
//   // worker.h — the plain struct, plus one line that declares its table.
//   #include "records/record_fwd.h"
//   namespace brv::api {
//   struct Worker {
//     std::string id;
//     std::optional<std::string> name;          // optional: absent or null when read
//     std::vector<Capability> capabilities;     // nested records, lists, maps work alike
//     std::map<std::string, std::uint64_t> counts;
//     nlohmann::json config;                    // free-form value (include <nlohmann/json.hpp>)
//     Mutability mutability = Mutability::ReadOnly;   // an enum declared with BRV_DECLARE_ENUM
//   };
//   BRV_DECLARE_RECORD(Worker);
//   }
//
//   // worker.cc — the table, in member (declaration) order. `Self` is the record type.
//   #include "records/field_table.h"
//   namespace brv::api {
//   BRV_DEFINE_RECORD(Worker,
//       field<&Self::id>("id"),
//       field<&Self::name>("name", Write::OmitWhenAbsent),
//       field<&Self::capabilities>("capabilities", Read::Default, Write::OmitWhenEmpty),
//       field<&Self::counts>("counts", alias("countMap")),
//       field<&Self::config>("config"),
//       field<&Self::mutability>("mutability"));
//   }
//
// The macros must be used in the namespace of the struct (the table is found
// by argument-dependent lookup). Each field entry carries:
//   - the JSON member name, and extra names accepted when reading (alias("a|b"));
//   - the read rule: Required (missing member is an error), Default (missing
//     member leaves the member as the struct's initializer made it; may be
//     left off at the end of the array form), Optional (std::optional
//     members: missing or null is none), Skip (never read);
//   - the write rule: Required (always written), NullWhenAbsent (std::optional
//     written as null when empty), OmitWhenAbsent (left out when empty),
//     OmitWhenEmpty (left out when an empty string/list/map or absent), Skip;
//   - the value kind (TypeDesc), derived from the member's C++ type.
// Defaults: std::optional members are Read::Optional + Write::NullWhenAbsent,
// everything else Read::Required + Write::Required.
// A fixed tag member with no struct member: tag("type", "ravo").
// A credential member (redacted in traces): field<&Self::token>("token", secret()).
// A member that is a credential only where its record is held by another
// record's member (the value of an environment variable, not every "value"):
// field<&Self::value>("value", nested_secret()).
// A record that refuses members it does not declare: BRV_DEFINE_STRICT_RECORD.
//
// Supported member types: std::string, bool, every integer type, double,
// nlohmann::json, std::filesystem::path, enums declared with
// BRV_DECLARE_ENUM, records declared with BRV_DECLARE_RECORD, tagged
// enumerations (std::variant of records) declared with BRV_DECLARE_TAGGED,
// and std::optional / std::vector / std::map<std::string,T> /
// std::unordered_map<std::string,T> of any of these.
//
// DECLARING AN ENUM (values must be 0..n-1 in declaration order)
//
//   enum class Mutability { ReadOnly, ReadWrite };   // header
//   BRV_DECLARE_ENUM(Mutability);                      // header
//   BRV_DEFINE_ENUM(Mutability, "read_only", "read_write");   // .cc
//   records::to_text(Mutability::ReadWrite) == "read_write";
//   records::from_text("read_only", m)  // false for an unknown text
//
// WRITING: see records/record_writer.h (to_pretty, to_compact, write_pretty_to)
// and records/record_value.h (to_value).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/record_fwd.h"

namespace brv::records {

enum class Kind : std::uint8_t {
  String,    // std::string
  Bool,      // bool
  Int,       // any integer type; see TypeDesc::int_size / is_signed
  Float,     // double
  Json,      // nlohmann::json (free-form value)
  Path,      // std::filesystem::path (written as text; must be valid UTF-8)
  Enum,      // an enum with a string table
  Record,    // a struct with a field table
  Optional,  // std::optional<element>
  List,      // std::vector<element>
  Map,       // map from std::string to element
  Tagged,    // a std::variant of records declared with BRV_DECLARE_TAGGED
};

enum class Read : std::uint8_t { Required, Default, Optional, Skip };
enum class Write : std::uint8_t { Required, NullWhenAbsent, OmitWhenAbsent, OmitWhenEmpty, Skip };

struct TypeDesc;
struct TaggedDesc;

// Operations on a std::optional, through type-erased pointers.
struct OptionalOps {
  bool (*has_value)(const void* opt);
  const void* (*value)(const void* opt);  // only when has_value
  void* (*emplace)(void* opt);            // sets a default-constructed value and returns it
  void (*reset)(void* opt);
};

// Operations on a std::vector.
struct ListOps {
  std::size_t (*size)(const void* list);
  const void* (*at)(const void* list, std::size_t index);
  void* (*append)(void* list);  // appends a default-constructed element and returns it
  void (*clear)(void* list);
};

// Operations on a map keyed by text.
struct MapOps {
  // Visits the entries in the map's own order (ascending keys for std::map);
  // stops early when `visit` returns false. Returns false when stopped early.
  using Visit = bool (*)(void* context, std::string_view key, const void* value);
  std::size_t (*size)(const void* map);
  bool (*for_each)(const void* map, void* context, Visit visit);
  // The entry for `key`, reset to a default-constructed value (created when
  // missing): a key repeated in the input keeps its last value.
  void* (*assign_default)(void* map, std::string_view key);
  void (*clear)(void* map);
  bool sorted;  // true when for_each visits keys in ascending byte order
};

// The value kind of a member, derived from its C++ type (see kType<T>).
struct TypeDesc {
  Kind kind;
  std::uint8_t int_size = 0;  // Int: size in bytes (1, 2, 4, 8)
  bool is_signed = false;     // Int: signedness
  const TypeDesc* element = nullptr;  // Optional, List, Map: the held type
  const OptionalOps* optional = nullptr;
  const ListOps* list = nullptr;
  const MapOps* map = nullptr;
  const RecordDesc& (*record)() = nullptr;    // Record
  const EnumDesc& (*enumeration)() = nullptr;  // Enum
  const TaggedDesc& (*tagged)() = nullptr;     // Tagged
  std::size_t (*enum_get)(const void* value) = nullptr;  // Enum: variant position
  void (*enum_set)(void* value, std::size_t position) = nullptr;
};

// One member of a record.
struct Field {
  std::string_view name;     // JSON member name
  std::string_view aliases;  // more names accepted when reading, separated by '|'
  const TypeDesc* type = nullptr;  // null for a tag field
  void* (*member)(void* record) = nullptr;
  Read read = Read::Required;
  Write write = Write::Required;
  std::string_view tag;  // tag field: the fixed text written as the value
  bool secret = false;   // a credential: traces show it redacted (records/secret_fields.h)
  bool nested_secret = false;  // a credential inside its holder's member only (records/secret_fields.h)
  // embed<&Self::m>(): the member's own fields stand in the record's place
  // (only in a table as written; a record's finished field list holds the
  // expanded fields instead).
  bool embed = false;
  // An expanded field of an embedded member: the field that reaches the
  // member holding this one, from the outer record.
  const Field* via = nullptr;

  bool is_tag() const { return type == nullptr; }
  // True when the member is written for `record` under the field's write rule.
  bool is_written(const void* record) const;
  void* get(void* record) const { return member(via != nullptr ? via->get(record) : record); }
  const void* get(const void* record) const { return get(const_cast<void*>(record)); }
  // True when `name` equals the field's name or one of its aliases.
  bool matches(std::string_view key) const;
};

// A record: its name (used in reader messages, e.g. "struct Worker") and its
// fields in declaration order (the order of the array form and of writing).
struct RecordDesc {
  std::string_view name;
  std::span<const Field> fields;
  // Members the record does not declare fail the read instead of being
  // skipped (BRV_DEFINE_STRICT_RECORD).
  bool deny_unknown = false;
};

// One variant of a tagged enumeration: its tag value, its name in messages
// ("struct variant {enum}::{name}") and its record (one without fields for a
// variant that carries nothing).
struct VariantDesc {
  std::string_view tag;
  std::string_view name;
  const RecordDesc& (*record)();
};

// An internally tagged enumeration, held as a std::variant whose
// alternatives are the variants' records, in variant order.
struct TaggedDesc {
  std::string_view name;     // used in messages ("internally tagged enum {}")
  std::string_view tag_key;  // the member that names the variant
  std::span<const VariantDesc> variants;
  std::size_t (*index)(const void* value);
  const void* (*get)(const void* value);          // the held variant's record
  void* (*emplace)(void* value, std::size_t index);  // a fresh variant's record
};

// An extra text accepted for a variant when reading.
struct EnumAlias {
  std::string_view text;
  std::size_t position;
};

// An enumeration: one text per variant, in variant order.
struct EnumDesc {
  std::string_view name;
  std::span<const std::string_view> names;
  std::span<const EnumAlias> aliases = {};

  std::string_view text(std::size_t position) const { return names[position]; }
  // The variant position of `text` (names first, then aliases), or none.
  std::optional<std::size_t> find(std::string_view text) const;
};

// ---- Integer access by size and signedness -------------------------------

std::uint64_t get_unsigned(const TypeDesc& type, const void* value);
std::int64_t get_signed(const TypeDesc& type, const void* value);
// Stores `v`; the caller has checked that it fits the member's range.
void set_unsigned(const TypeDesc& type, void* value, std::uint64_t v);
void set_signed(const TypeDesc& type, void* value, std::int64_t v);

// True when the value counts as empty for Write::OmitWhenEmpty: an absent
// optional, an empty string, list or map, a record whose members are all
// left out by their write rules (it would be written as {}); looked through
// an optional.
bool is_empty_value(const TypeDesc& type, const void* value);

// ---- Type descriptors from C++ types ---------------------------------------

namespace detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsTextMap : std::false_type {};
template <class T, class C, class A> struct IsTextMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T, class H, class E, class A>
struct IsTextMap<std::unordered_map<std::string, T, H, E, A>> : std::true_type {};
template <class T> struct IsStdVariant : std::false_type {};
template <class... T> struct IsStdVariant<std::variant<T...>> : std::true_type {};
template <class T> struct IsSortedMap : std::false_type {};
template <class T, class C, class A> struct IsSortedMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class T> const RecordDesc& record_of() { return record_desc(static_cast<const T*>(nullptr)); }
template <class T> const EnumDesc& enum_of() { return enum_desc(static_cast<const T*>(nullptr)); }
template <class T> const TaggedDesc& tagged_of() { return tagged_desc(static_cast<const T*>(nullptr)); }

template <class V>
std::size_t variant_index(const void* p) {
  return static_cast<const V*>(p)->index();
}
template <class V>
const void* variant_get(const void* p) {
  return std::visit([](const auto& alt) -> const void* { return &alt; }, *static_cast<const V*>(p));
}
template <class V, std::size_t... I>
void* variant_emplace_at(V& v, std::size_t index, std::index_sequence<I...>) {
  void* out = nullptr;
  ((index == I ? static_cast<void>(out = &v.template emplace<I>()) : static_cast<void>(0)), ...);
  return out;
}
template <class V>
void* variant_emplace(void* p, std::size_t index) {
  return variant_emplace_at(*static_cast<V*>(p), index, std::make_index_sequence<std::variant_size_v<V>>{});
}

template <class O>
inline constexpr OptionalOps kOptionalOps{
    [](const void* p) { return static_cast<const O*>(p)->has_value(); },
    [](const void* p) -> const void* { return &**static_cast<const O*>(p); },
    [](void* p) -> void* { return &static_cast<O*>(p)->emplace(); },
    [](void* p) { static_cast<O*>(p)->reset(); },
};

template <class V>
inline constexpr ListOps kListOps{
    [](const void* p) { return static_cast<const V*>(p)->size(); },
    [](const void* p, std::size_t i) -> const void* { return &(*static_cast<const V*>(p))[i]; },
    [](void* p) -> void* { return &static_cast<V*>(p)->emplace_back(); },
    [](void* p) { static_cast<V*>(p)->clear(); },
};

template <class M>
inline constexpr MapOps kMapOps{
    [](const void* p) { return static_cast<const M*>(p)->size(); },
    [](const void* p, void* context, MapOps::Visit visit) {
      for (const auto& [key, value] : *static_cast<const M*>(p)) {
        if (!visit(context, key, &value)) return false;
      }
      return true;
    },
    [](void* p, std::string_view key) -> void* {
      auto& slot = (*static_cast<M*>(p))[std::string(key)];
      slot = typename M::mapped_type{};
      return &slot;
    },
    [](void* p) { static_cast<M*>(p)->clear(); },
    IsSortedMap<M>::value,
};

template <class E>
std::size_t enum_get(const void* p) {
  return static_cast<std::size_t>(*static_cast<const E*>(p));
}
template <class E>
void enum_set(void* p, std::size_t position) {
  *static_cast<E*>(p) = static_cast<E>(position);
}

template <class T> consteval TypeDesc make_type();

}  // namespace detail

// The descriptor of C++ type T. One constant per distinct member type.
template <class T> inline constexpr TypeDesc kType = detail::make_type<T>();

namespace detail {

template <class T> consteval TypeDesc make_type() {
  TypeDesc d{Kind::String};
  if constexpr (std::is_same_v<T, std::string>) {
    d.kind = Kind::String;
  } else if constexpr (std::is_same_v<T, bool>) {
    d.kind = Kind::Bool;
  } else if constexpr (std::is_integral_v<T>) {
    d.kind = Kind::Int;
    d.int_size = sizeof(T);
    d.is_signed = std::is_signed_v<T>;
  } else if constexpr (std::is_same_v<T, double>) {
    d.kind = Kind::Float;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    d.kind = Kind::Json;
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    d.kind = Kind::Path;
  } else if constexpr (std::is_enum_v<T>) {
    d.kind = Kind::Enum;
    d.enumeration = &enum_of<T>;
    d.enum_get = &enum_get<T>;
    d.enum_set = &enum_set<T>;
  } else if constexpr (IsOptional<T>::value) {
    d.kind = Kind::Optional;
    d.element = &kType<typename T::value_type>;
    d.optional = &kOptionalOps<T>;
  } else if constexpr (IsVector<T>::value) {
    static_assert(!std::is_same_v<typename T::value_type, bool>, "std::vector<bool> has no element addresses");
    d.kind = Kind::List;
    d.element = &kType<typename T::value_type>;
    d.list = &kListOps<T>;
  } else if constexpr (IsStdVariant<T>::value) {
    d.kind = Kind::Tagged;
    d.tagged = &tagged_of<T>;
  } else if constexpr (IsTextMap<T>::value) {
    d.kind = Kind::Map;
    d.element = &kType<typename T::mapped_type>;
    d.map = &kMapOps<T>;
  } else {
    static_assert(std::is_class_v<T>, "unsupported member type in a field table");
    d.kind = Kind::Record;
    d.record = &record_of<T>;
  }
  return d;
}

template <auto M> struct MemberTraits;
template <class R, class T, T R::*M> struct MemberTraits<M> {
  using Record = R;
  using Type = T;
};

struct AliasOption {
  std::string_view names;
};
struct SecretOption {};
struct NestedSecretOption {};

constexpr void apply_option(Field& f, Read r) { f.read = r; }
constexpr void apply_option(Field& f, Write w) { f.write = w; }
constexpr void apply_option(Field& f, AliasOption a) { f.aliases = a.names; }
constexpr void apply_option(Field& f, SecretOption) { f.secret = true; }
constexpr void apply_option(Field& f, NestedSecretOption) { f.nested_secret = true; }

// A table with embed<>() entries expands them once, at first use, into the
// embedded records' fields; the expanded list keeps the table's order.
template <std::size_t N>
constexpr bool has_embedded(const std::array<Field, N>& fields) {
  for (const Field& f : fields) {
    if (f.embed) return true;
  }
  return false;
}

class ExpandedFields {
public:
  explicit ExpandedFields(std::span<const Field> table);
  std::span<const Field> fields() const { return fields_; }

private:
  const Field* rebase(const Field* chain, const Field* outer);

  std::vector<Field> fields_;
  std::vector<std::unique_ptr<Field>> chains_;  // stable addresses for `via`
};

// The fields of a table as an array (a record may have none).
template <class... Fields>
constexpr std::array<Field, sizeof...(Fields)> make_fields(Fields... fields) {
  return {fields...};
}

}  // namespace detail

// More names accepted for a field when reading, separated by '|'.
constexpr detail::AliasOption alias(std::string_view names) { return {names}; }

// Marks a field whose value is a credential (records/secret_fields.h).
constexpr detail::SecretOption secret() { return {}; }

// Marks a field whose value is a credential wherever its record is held by a
// member of another record, under that member's name (records/secret_fields.h).
constexpr detail::NestedSecretOption nested_secret() { return {}; }

// A field entry for member M (written `field<&Self::member>("jsonName", options...)`).
// Options: a Read rule, a Write rule, alias("..."), secret(), nested_secret().
template <auto M, class... Options>
constexpr Field field(std::string_view name, Options... options) {
  using Traits = detail::MemberTraits<M>;
  using T = typename Traits::Type;
  Field f;
  f.name = name;
  f.type = &kType<T>;
  f.member = [](void* record) -> void* { return &(static_cast<typename Traits::Record*>(record)->*M); };
  if constexpr (detail::IsOptional<T>::value) {
    f.read = Read::Optional;
    f.write = Write::NullWhenAbsent;
  }
  (detail::apply_option(f, options), ...);
  return f;
}

// A member whose own record's fields are read and written in its place, as
// if they were declared here (`embed<&Self::common>()`): twin records share
// one struct for the members they have in common.
template <auto M>
constexpr Field embed() {
  using Traits = detail::MemberTraits<M>;
  using T = typename Traits::Type;
  static_assert(kType<T>.kind == Kind::Record, "embed<> takes a member that is a record");
  Field f;
  f.type = &kType<T>;
  f.member = [](void* record) -> void* { return &(static_cast<typename Traits::Record*>(record)->*M); };
  f.embed = true;
  return f;
}

// A member with a fixed text value and no struct member (a variant's tag).
// Written as the text; the reader checks or skips it.
constexpr Field tag(std::string_view name, std::string_view text) {
  Field f;
  f.name = name;
  f.tag = text;
  f.read = Read::Skip;
  return f;
}

// ---- Registry (for listings and tests) --------------------------------------

// Every record and enum defined with the macros below registers itself at
// start-up; the listing covers what the program links in.
struct Registration {
  explicit Registration(const RecordDesc& (*record)());
  explicit Registration(const EnumDesc& (*enumeration)());
};

}  // namespace brv::records

#define BRV_RECORDS_CONCAT_INNER(a, b) a##b
#define BRV_RECORDS_CONCAT(a, b) BRV_RECORDS_CONCAT_INNER(a, b)

// Defines the field table of record `Type` (use in the record's namespace,
// in one .cc file). The fields follow as `field<&Self::member>("name", ...)`.
#define BRV_DEFINE_RECORD(Type, ...) BRV_DEFINE_RECORD_IMPL(Type, false, __VA_ARGS__)
// The same for a record that refuses members it does not declare.
#define BRV_DEFINE_STRICT_RECORD(Type, ...) BRV_DEFINE_RECORD_IMPL(Type, true, __VA_ARGS__)

#define BRV_DEFINE_RECORD_IMPL(Type, DenyUnknown, ...)                                         \
  const ::brv::records::RecordDesc& record_desc(const Type*) {                                 \
    using Self [[maybe_unused]] = Type;                                                        \
    using ::brv::records::field;                                                               \
    using ::brv::records::tag;                                                                 \
    using ::brv::records::embed;                                                               \
    using ::brv::records::alias;                                                               \
    using ::brv::records::secret;                                                              \
    using ::brv::records::nested_secret;                                                       \
    using ::brv::records::Read;                                                                \
    using ::brv::records::Write;                                                               \
    static constexpr auto kFields = ::brv::records::detail::make_fields(__VA_ARGS__);           \
    if constexpr (::brv::records::detail::has_embedded(kFields)) {                             \
      static const ::brv::records::detail::ExpandedFields kExpanded(kFields);                  \
      static const ::brv::records::RecordDesc kDesc{#Type, kExpanded.fields(), DenyUnknown};   \
      return kDesc;                                                                            \
    } else {                                                                                   \
      static constexpr ::brv::records::RecordDesc kDesc{#Type, kFields, DenyUnknown};          \
      return kDesc;                                                                            \
    }                                                                                          \
  }                                                                                            \
  static const ::brv::records::Registration BRV_RECORDS_CONCAT(brv_record_registration_,       \
                                                               __COUNTER__){                   \
      &::brv::records::detail::record_of<Type>}

// Defines the text table of enum `Type`: one text per variant, in order.
#define BRV_DEFINE_ENUM(Type, ...)                                                             \
  const ::brv::records::EnumDesc& enum_desc(const Type*) {                                     \
    static constexpr ::std::string_view kNames[] = {__VA_ARGS__};                              \
    static constexpr ::brv::records::EnumDesc kDesc{#Type, kNames};                            \
    return kDesc;                                                                              \
  }                                                                                            \
  static const ::brv::records::Registration BRV_RECORDS_CONCAT(brv_enum_registration_,         \
                                                               __COUNTER__){                   \
      &::brv::records::detail::enum_of<Type>}

// Defines the table of a tagged enumeration `Type` (declared with
// BRV_DECLARE_TAGGED): the enumeration's name in messages, its tag member, then one
// {"tag value", "VariantName", &::brv::records::detail::record_of<Record>}
// per alternative, in the std::variant's order.
#define BRV_DEFINE_TAGGED(Type, Name, TagKey, ...)                                             \
  const ::brv::records::TaggedDesc& tagged_desc(const Type*) {                                 \
    static constexpr ::brv::records::VariantDesc kVariants[] = {__VA_ARGS__};                  \
    static_assert(std::size(kVariants) == std::variant_size_v<Type>);                         \
    static constexpr ::brv::records::TaggedDesc kDesc{                                         \
        Name, TagKey, kVariants, &::brv::records::detail::variant_index<Type>,                 \
        &::brv::records::detail::variant_get<Type>, &::brv::records::detail::variant_emplace<Type>}; \
    return kDesc;                                                                              \
  }                                                                                            \
  static_assert(true)
