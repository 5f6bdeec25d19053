#pragma once

// The light header a record's own header includes: forward declarations of
// the table types and the macros that declare a record's or an enum's table.
// The tables themselves are defined in .cc files (see records/field_table.h).

#include <cstddef>
#include <string_view>

namespace brv::records {

struct RecordDesc;
struct EnumDesc;
struct TaggedDesc;

// The text of an enum value, and the value of a text (false when unknown).
// Defined in field_table.cc; usable with every enum declared below.
std::string_view enum_text(const EnumDesc& desc, std::size_t position);
bool enum_position(const EnumDesc& desc, std::string_view text, std::size_t& position);

template <class E>
std::string_view to_text(E value) {
  return enum_text(enum_desc(static_cast<const E*>(nullptr)), static_cast<std::size_t>(value));
}

template <class E>
bool from_text(std::string_view text, E& out) {
  std::size_t position = 0;
  if (!enum_position(enum_desc(static_cast<const E*>(nullptr)), text, position)) return false;
  out = static_cast<E>(position);
  return true;
}

}  // namespace brv::records

// Declares the field table of record `Type` (in the struct's namespace).
#define BRV_DECLARE_RECORD(Type) const ::brv::records::RecordDesc& record_desc(const Type*)

// Declares the text table of enum `Type` (in the enum's namespace).
#define BRV_DECLARE_ENUM(Type) const ::brv::records::EnumDesc& enum_desc(const Type*)

// Declares the table of a tagged enumeration `Type`, an alias of a
// std::variant of records (in the namespace of those records).
#define BRV_DECLARE_TAGGED(Type) const ::brv::records::TaggedDesc& tagged_desc(const Type*)
