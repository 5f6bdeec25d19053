#include "public_api/openapi_reader.h"

#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "public_api/openapi_model.h"

namespace brv::public_api {

namespace {

using Token = json::Reader::Token;

// The top-level members the model reads: the fragment's head ("openapi",
// "info", "servers"), the default security requirement, the components that
// references and the version enumeration point into, and the paths.
bool is_kept_description_member(std::string_view key) {
  return key == "openapi" || key == "info" || key == "servers" || key == "security" || key == "components";
}

// A value of which only the kind matters: a scalar is read, a container is
// checked and left empty.
json::ReadStatus read_description_kind_only(json::Reader& reader, nlohmann::json& out) {
  const Token token = reader.peek_token();
  if (token != Token::Array && token != Token::Object) return json::read_value(reader, out);
  out = token == Token::Array ? nlohmann::json::array() : nlohmann::json::object();
  return reader.skip_value();
}

// Walks the members of the object at hand, handing each key to `member`,
// which reads or skips its value.
template <class Member>
json::ReadStatus walk_description_object(json::Reader& reader, Member&& member) {
  BRV_TRY_STATUS(reader.begin_object("a map"));
  std::string key;
  for (;;) {
    bool has = false;
    BRV_TRY_STATUS(reader.next_key(has, key));
    if (!has) return {};
    BRV_TRY_STATUS(member(key));
  }
}

json::ReadStatus read_kept_path_item(json::Reader& reader, nlohmann::json& out) {
  if (reader.peek_token() != Token::Object) return read_description_kind_only(reader, out);
  out = nlohmann::json::object();
  return walk_description_object(reader, [&](const std::string& key) -> json::ReadStatus {
    if (key != "parameters" && !is_operation_key(key)) return reader.skip_value();
    nlohmann::json value;
    BRV_TRY_STATUS(json::read_value(reader, value));
    out[key] = std::move(value);
    return {};
  });
}

json::ReadStatus read_kept_paths(json::Reader& reader, nlohmann::json& out) {
  if (reader.peek_token() != Token::Object) return read_description_kind_only(reader, out);
  out = nlohmann::json::object();
  return walk_description_object(reader, [&](const std::string& key) -> json::ReadStatus {
    nlohmann::json item;
    BRV_TRY_STATUS(read_kept_path_item(reader, item));
    out[key] = std::move(item);
    return {};
  });
}

json::ReadStatus read_kept_description(json::Reader& reader, nlohmann::json& out) {
  if (reader.peek_token() != Token::Object) return read_description_kind_only(reader, out);
  out = nlohmann::json::object();
  return walk_description_object(reader, [&](const std::string& key) -> json::ReadStatus {
    nlohmann::json value;
    if (key == "paths") {
      BRV_TRY_STATUS(read_kept_paths(reader, value));
    } else if (is_kept_description_member(key)) {
      BRV_TRY_STATUS(json::read_value(reader, value));
    } else {
      return reader.skip_value();
    }
    out[key] = std::move(value);
    return {};
  });
}

}  // namespace

json::ReadResult<nlohmann::json> read_openapi_description(std::string_view text, json::Input input) {
  json::Reader reader(text, input);
  nlohmann::json out;
  BRV_TRY_STATUS(read_kept_description(reader, out));
  BRV_TRY_STATUS(reader.finish());
  return out;
}

}  // namespace brv::public_api
