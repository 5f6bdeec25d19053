/*
 * Runtime helpers behind the field tables: alias matching for member keys, enumeration lookups,
 * integer access at a stored width, the rules that decide whether a field is written, flattening
 * of embedded records, and a process-wide registry. Integers are reached through void pointers and
 * read or stored at the int_size recorded in their TypeDesc. Registration objects append getter
 * functions under a mutex; the registered_* functions call those getters, sort the results by name
 * and drop repeated pointers.
 */
#include "records/field_table.h"

#include <algorithm>
#include <cassert>
#include <mutex>

#include "records/registry.h"

namespace brv::records {

// Tries the primary name, then each alias in the bar-separated list in turn; with aliases "a|b"
// and key "b", "a" fails and "b" matches.
bool Field::matches(std::string_view key) const {
  if (key == name) return true;
  std::string_view rest = aliases;
  while (!rest.empty()) {
    std::size_t bar = rest.find('|');
    std::string_view one = rest.substr(0, bar);
    if (one == key) return true;
    // No bar left: substr already took the whole last alias.
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  return false;
}

// Canonical names are searched before aliases, so a name wins over an alias with the same text; an
// alias yields a position in names.
std::optional<std::size_t> EnumDesc::find(std::string_view text) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return i;
  }
  for (const EnumAlias& a : aliases) {
    if (a.text == text) return a.position;
  }
  return std::nullopt;
}

// Only canonical names are written back; an alias read in is never returned here.
std::string_view enum_text(const EnumDesc& desc, std::size_t position) {
  assert(position < desc.names.size());
  return desc.names[position];
}

bool enum_position(const EnumDesc& desc, std::string_view text, std::size_t& position) {
  auto found = desc.find(text);
  if (!found) return false;
  position = *found;
  return true;
}

// Reads at the stored width and widens to 64 bits; any int_size other than 1, 2 or 4 is read as 8
// bytes.
std::uint64_t get_unsigned(const TypeDesc& type, const void* value) {
  assert(type.kind == Kind::Int && !type.is_signed);
  switch (type.int_size) {
    case 1: return *static_cast<const std::uint8_t*>(value);
    case 2: return *static_cast<const std::uint16_t*>(value);
    case 4: return *static_cast<const std::uint32_t*>(value);
    default: return *static_cast<const std::uint64_t*>(value);
  }
}

std::int64_t get_signed(const TypeDesc& type, const void* value) {
  assert(type.kind == Kind::Int && type.is_signed);
  switch (type.int_size) {
    case 1: return *static_cast<const std::int8_t*>(value);
    case 2: return *static_cast<const std::int16_t*>(value);
    case 4: return *static_cast<const std::int32_t*>(value);
    default: return *static_cast<const std::int64_t*>(value);
  }
}

// No range check here: the casts keep the low bits, so 300 stored in a 1-byte field becomes 44.
void set_unsigned(const TypeDesc& type, void* value, std::uint64_t v) {
  assert(type.kind == Kind::Int && !type.is_signed);
  switch (type.int_size) {
    case 1: *static_cast<std::uint8_t*>(value) = static_cast<std::uint8_t>(v); break;
    case 2: *static_cast<std::uint16_t*>(value) = static_cast<std::uint16_t>(v); break;
    case 4: *static_cast<std::uint32_t*>(value) = static_cast<std::uint32_t>(v); break;
    default: *static_cast<std::uint64_t*>(value) = v; break;
  }
}

void set_signed(const TypeDesc& type, void* value, std::int64_t v) {
  assert(type.kind == Kind::Int && type.is_signed);
  switch (type.int_size) {
    case 1: *static_cast<std::int8_t*>(value) = static_cast<std::int8_t>(v); break;
    case 2: *static_cast<std::int16_t*>(value) = static_cast<std::int16_t>(v); break;
    case 4: *static_cast<std::int32_t*>(value) = static_cast<std::int32_t>(v); break;
    default: *static_cast<std::int64_t*>(value) = v; break;
  }
}

// An optional is empty when unset or when its value is empty, so one holding "" counts as empty. A
// record is empty when none of its fields would be written. Every other kind, such as numbers and
// booleans, is never empty.
bool is_empty_value(const TypeDesc& type, const void* value) {
  switch (type.kind) {
    case Kind::Optional:
      if (!type.optional->has_value(value)) return true;
      return is_empty_value(*type.element, type.optional->value(value));
    case Kind::String: return static_cast<const std::string*>(value)->empty();
    case Kind::List: return type.list->size(value) == 0;
    case Kind::Map: return type.map->size(value) == 0;
    case Kind::Record:
      for (const Field& f : type.record().fields) {
        if (f.is_written(value)) return false;
      }
      return true;
    default: return false;
  }
}

bool Field::is_written(const void* record) const {
  switch (write) {
    case Write::Skip:
      return false;
    case Write::OmitWhenAbsent:
      // Only an unset optional is dropped; a field whose type is not optional is still written
      // under OmitWhenAbsent.
      return !(type != nullptr && type->kind == Kind::Optional && !type->optional->has_value(get(record)));
    case Write::OmitWhenEmpty:
      // A field without a type descriptor is always written.
      return type == nullptr || !is_empty_value(*type, get(record));
    case Write::Required:
    case Write::NullWhenAbsent:
      return true;
  }
  // Reached only for a Write value outside the listed enumerators.
  return true;
}

// ---- Embedded members ----------------------------------------------------------

namespace detail {

// Copies plain fields as they are and replaces each embedded field with the embedded record's
// fields, giving each a via chain that leads through the embedding member, so callers see one flat
// list.
ExpandedFields::ExpandedFields(std::span<const Field> table) {
  for (const Field& f : table) {
    if (!f.embed) {
      fields_.push_back(f);
      continue;
    }
    // The embedded record's own list is already expanded: each of its
    // fields is reached from that record, so its chain is moved onto the
    // embedding member.
    for (const Field& inner : f.type->record().fields) {
      Field expanded = inner;
      expanded.via = rebase(inner.via, &f);
      fields_.push_back(expanded);
    }
  }
}

// The chain of `chain` (from the embedded record) continued from `outer`.
const Field* ExpandedFields::rebase(const Field* chain, const Field* outer) {
  // Copies each link of the inner chain and ends it at outer instead of null: an inner field
  // without via gets &f, and a chain A to null becomes copy of A to &f. The copies live in chains_
  // as long as this object, and the source table is left unchanged. outer points into the table
  // given to the constructor, which must outlive this object.
  if (chain == nullptr) return outer;
  auto link = std::make_unique<Field>(*chain);
  link->via = rebase(chain->via, outer);
  chains_.push_back(std::move(link));
  return chains_.back().get();
}

}  // namespace detail

// ---- Registry ----------------------------------------------------------------

namespace {

// Reached only through registry(), a function-local static, so it is built on first use even when
// Registration objects run during other files' static initialization.
struct RegistryData {
  std::mutex mutex;
  std::vector<const RecordDesc& (*)()> records;
  std::vector<const EnumDesc& (*)()> enums;
};

RegistryData& registry() {
  static RegistryData data;
  return data;
}

}  // namespace

// Stores the getter, so no descriptor is built until registered_records calls it.
Registration::Registration(const RecordDesc& (*record)()) {
  std::lock_guard lock(registry().mutex);
  registry().records.push_back(record);
}

Registration::Registration(const EnumDesc& (*enumeration)()) {
  std::lock_guard lock(registry().mutex);
  registry().enums.push_back(enumeration);
}

std::vector<const RecordDesc*> registered_records() {
  std::vector<const RecordDesc*> out;
  {
    std::lock_guard lock(registry().mutex);
    // Getters run under the lock; sorting happens after it is released.
    for (auto fn : registry().records) out.push_back(&fn());
  }
  // Stable: tables that share a name keep their order of definition.
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  // unique removes a pointer only when it repeats the one just before it. Within a name the order
  // is the order of registration, so a descriptor registered twice, with another same-named table
  // between the two registrations, stays twice.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Same steps as registered_records, for enumeration descriptors.
std::vector<const EnumDesc*> registered_enums() {
  std::vector<const EnumDesc*> out;
  {
    std::lock_guard lock(registry().mutex);
    for (auto fn : registry().enums) out.push_back(&fn());
  }
  // Stable: tables that share a name keep their order of definition.
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace brv::records
