/*
 * Emitter::value walks a free-form value and replays it as tokens to whichever receiver overrides
 * them. The helpers below drive a TextWriter with it to make pretty or compact text in a string or
 * on a stream, and to build compact texts for row keys and sets of strings.
 */
#include "json/value_writer.h"

#include <nlohmann/json.hpp>

#include "json/emitter.h"
#include "json/text_writer.h"

namespace brv::json {

// The walk behind every receiver that has no faster way to take a value.
// nlohmann's object keeps its keys in a std::map, whose order is the keys'
// byte order.
void Emitter::value(const nlohmann::json& v) {
  using Type = nlohmann::json::value_t;
  switch (v.type()) {
    case Type::null:
    // A discarded value has no JSON form, so it is written as null, just like a real null.
    case Type::discarded:
      null();
      return;
    case Type::boolean:
      boolean(v.get<bool>());
      return;
    case Type::number_unsigned:
      unsigned_int(v.get<std::uint64_t>());
      return;
    case Type::number_integer:
      signed_int(v.get<std::int64_t>());
      return;
    case Type::number_float:
      floating(v.get<double>());
      return;
    case Type::string:
      string(v.get_ref<const std::string&>());
      return;
    case Type::array:
      begin_array();
      for (const auto& element : v) {
        // Once the receiver has failed, the walk stops, so a failed stream gets no further writes;
        // the closing bracket is skipped as well.
        if (failed()) return;
        value(element);
      }
      end_array();
      return;
    case Type::binary:
      begin_array();
      // Binary data becomes an array of its bytes as unsigned numbers; for example, the bytes 0x01
      // 0xFF become [1,255].
      for (std::uint8_t byte : v.get_binary()) unsigned_int(byte);
      end_array();
      return;
    case Type::object:
      begin_object();
      for (const auto& [k, member] : v.items()) {
        if (failed()) return;
        key(k);
        value(member);
      }
      end_object();
      return;
  }
}

std::string to_pretty_text(const nlohmann::json& value) {
  std::string out;
  TextWriter writer(out, Style::Pretty);
  writer.value(value);
  return out;
}

std::string to_compact_text(const nlohmann::json& value) {
  std::string out;
  TextWriter writer(out, Style::Compact);
  writer.value(value);
  return out;
}

Status write_pretty_to(std::FILE* stream, const nlohmann::json& value) {
  TextWriter writer(stream, Style::Pretty);
  writer.value(value);
  // Pieces may still sit in the stdio buffer. Flushing here, before the check, lets a late write
  // failure reach the returned status, which the destructor's flush could not do.
  writer.flush();
  if (writer.failed()) return writer.error();
  return {};
}

std::string key_values_compact(const std::vector<std::pair<std::string, nlohmann::json>>& pairs) {
  std::string out;
  TextWriter writer(out, Style::Compact);
  writer.begin_array();
  for (const auto& [column, value] : pairs) {
    writer.begin_array();
    writer.string(column);
    writer.value(value);
    writer.end_array();
  }
  writer.end_array();
  return out;
}

std::string string_set_compact(const std::set<std::string>& texts) {
  std::string out;
  TextWriter writer(out, Style::Compact);
  writer.begin_array();
  for (const std::string& text : texts) writer.string(text);
  writer.end_array();
  return out;
}

}  // namespace brv::json
