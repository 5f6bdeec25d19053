// jsontool: a test helper around the JSON writer and the record tables.
//
//   jsontool pretty   < in.json   the value on stdin in the pretty form
//   jsontool compact  < in.json   the value on stdin in the compact form
//   jsontool tables               every record and enum table linked into brv
//   jsontool secrets              the secret fields those tables mark, one a line
//                                 ("name", or "holder.name" for a nested secret)
//
// Exit codes: 0 success, 1 unreadable input, 2 usage.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "json/value_writer.h"
#include "records/secret_fields.h"
#include "records/table_listing.h"

int main(int argc, char** argv) {
  std::string mode = argc == 2 ? argv[1] : "";
  if (mode == "secrets") {
    for (const std::string& name : brv::records::registered_secret_field_names()) std::printf("%s\n", name.c_str());
    for (const auto& [holder, name] : brv::records::registered_nested_secret_field_names()) {
      std::printf("%s.%s\n", holder.c_str(), name.c_str());
    }
    return 0;
  }
  if (mode == "tables") {
    std::fputs(brv::records::list_tables().c_str(), stdout);
    return 0;
  }
  if (mode != "pretty" && mode != "compact") {
    std::fputs("usage: jsontool pretty|compact|tables|secrets\n", stderr);
    return 2;
  }
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  nlohmann::json value = nlohmann::json::parse(input, nullptr, false);
  if (value.is_discarded()) {
    std::fputs("jsontool: input is not JSON\n", stderr);
    return 1;
  }
  std::string text = mode == "pretty" ? brv::json::to_pretty_text(value) : brv::json::to_compact_text(value);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
