#pragma once

#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace brv::commands::ravo::rows_import {

// A converted CSV cell: the JSON value to send, or the message that refuses
// the cell (the caller names the row and the column).
class CellResult {
public:
  static CellResult value(nlohmann::json value) { return CellResult(std::in_place_index<0>, std::move(value)); }
  static CellResult refused(std::string message) { return CellResult(std::in_place_index<1>, std::move(message)); }

  bool ok() const { return data_.index() == 0; }
  nlohmann::json& value() & { return std::get<0>(data_); }
  nlohmann::json&& value() && { return std::get<0>(std::move(data_)); }
  const nlohmann::json& value() const& { return std::get<0>(data_); }
  const std::string& message() const { return std::get<1>(data_); }

private:
  template <std::size_t I, class T>
  CellResult(std::in_place_index_t<I> index, T&& held) : data_(index, std::forward<T>(held)) {}

  std::variant<nlohmann::json, std::string> data_;
};

}  // namespace brv::commands::ravo::rows_import
