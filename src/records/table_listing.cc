/*
 * Renders the registered record and enum tables as plain text for review. list_tables walks the
 * registry and describe_record writes one line per field. describe_type recurses through the
 * element types of optionals, lists and maps to build nested names.
 */
#include "records/table_listing.h"

#include "records/registry.h"

namespace brv::records {

namespace {

const char* read_name(Read r) {
  switch (r) {
    case Read::Required: return "required";
    case Read::Default: return "default";
    case Read::Optional: return "optional";
    case Read::Skip: return "skip";
  }
  // Reached only if r holds a value that is none of the listed enumerators.
  return "?";
}

const char* write_name(Write w) {
  switch (w) {
    case Write::Required: return "required";
    case Write::NullWhenAbsent: return "null-when-absent";
    case Write::OmitWhenAbsent: return "omit-when-absent";
    case Write::OmitWhenEmpty: return "omit-when-empty";
    case Write::Skip: return "skip";
  }
  return "?";
}

}  // namespace

std::string describe_type(const TypeDesc& type) {
  switch (type.kind) {
    case Kind::String: return "string";
    case Kind::Bool: return "bool";
    case Kind::Int: {
      // The name is built from signedness and byte width: a signed 4-byte int gives "i32", an
      // unsigned 8-byte one "u64".
      std::string name(type.is_signed ? "i" : "u");
      name += std::to_string(type.int_size * 8);
      return name;
    }
    case Kind::Float: return "f64";
    case Kind::Json: return "json";
    case Kind::Path: return "path";
    case Kind::Enum: return "enum " + std::string(type.enumeration().name);
    case Kind::Record: return "record " + std::string(type.record().name);
    case Kind::Optional: return "optional<" + describe_type(*type.element) + ">";
    case Kind::List: return "list<" + describe_type(*type.element) + ">";
    case Kind::Tagged: return "tagged " + std::string(type.tagged().name);
    // The sorted flag picks between "map<" and "hash_map<"; only the element type is described, as
    // in "map<string>".
    case Kind::Map:
      return std::string(type.map->sorted ? "map<" : "hash_map<") + describe_type(*type.element) + ">";
  }
  return "?";
}

std::string describe_record(const RecordDesc& desc) {
  std::string out = "record " + std::string(desc.name);
  if (desc.deny_unknown) out += " (refuses unknown fields)";
  out += "\n";
  for (const Field& f : desc.fields) {
    out += "  \"" + std::string(f.name) + "\": ";
    // A tag entry has no type or read and write rules, so its line shows only the fixed text, as
    // in "status": tag "pending".
    if (f.is_tag()) {
      out += "tag \"" + std::string(f.tag) + "\"\n";
      continue;
    }
    out += describe_type(*f.type);
    out += "  read=";
    out += read_name(f.read);
    out += " write=";
    out += write_name(f.write);
    if (!f.aliases.empty()) out += " aliases=" + std::string(f.aliases);
    if (f.secret) out += " secret";
    if (f.nested_secret) out += " nested-secret";
    out += "\n";
  }
  return out;
}

std::string describe_enum(const EnumDesc& desc) {
  std::string out = "enum " + std::string(desc.name) + ":";
  // The first name is preceded by a space and the rest by commas, as in: enum DatabaseType:
  // "managed", "attached".
  for (std::size_t i = 0; i < desc.names.size(); ++i) {
    out += i == 0 ? " \"" : ", \"";
    out += desc.names[i];
    out += "\"";
  }
  for (const EnumAlias& a : desc.aliases) {
    // Each alias is shown with the canonical text of the variant at its position.
    out += " alias \"" + std::string(a.text) + "\"=\"" + std::string(desc.names[a.position]) + "\"";
  }
  out += "\n";
  return out;
}

std::string list_tables() {
  std::string out;
  // Records come first, then enums, each in the order the registry returns them.
  for (const RecordDesc* r : registered_records()) out += describe_record(*r);
  for (const EnumDesc* e : registered_enums()) out += describe_enum(*e);
  return out;
}

}  // namespace brv::records
