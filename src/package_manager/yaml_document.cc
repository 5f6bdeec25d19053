/*
 * Turns one YAML text into the JSON value type by loading it whole with yaml-cpp and then walking
 * the node tree with a Converter. The Converter charges one unit per node and one per byte of
 * scalar or key text against a single budget, and throws TooLarge when the budget runs out or
 * nesting passes kMaxDepth. parse_yaml_document maps that, reader errors and allocation failure to
 * an error text.
 */
#include "package_manager/yaml_document.h"

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "json/value_writer.h"

namespace brv::package_manager {
namespace {

using Value = nlohmann::json;

// Deeper than the YAML reader itself nests; reached only through aliases.
constexpr int kMaxDepth = 2500;

struct TooLarge {};

class Converter {
public:
  explicit Converter(std::size_t budget) : budget_(budget) {}

  // The node is charged before the depth check, so even a refused node uses budget. Repeated
  // aliases are charged again at every place they appear.
  Value convert(const YAML::Node& node, int depth) {
    spend(1);
    if (depth > kMaxDepth) throw TooLarge{};
    switch (node.Type()) {
      case YAML::NodeType::Scalar:
        return scalar(node);
      case YAML::NodeType::Sequence: {
        Value array = Value::array();
        for (const YAML::Node& item : node) array.push_back(convert(item, depth + 1));
        return array;
      }
      case YAML::NodeType::Map: {
        Value object = Value::object();
        for (auto it = node.begin(); it != node.end(); ++it) {
          std::string key = key_text(it->first, depth + 1);
          object[std::move(key)] = convert(it->second, depth + 1);
        }
        return object;
      }
      case YAML::NodeType::Null:
      case YAML::NodeType::Undefined:
        break;
    }
    // Null and Undefined nodes both become JSON null.
    return nullptr;
  }

private:
  void spend(std::size_t cost) {
    // Checked before subtracting, so the unsigned budget never wraps below zero.
    if (cost > budget_) throw TooLarge{};
    budget_ -= cost;
  }

  Value scalar(const YAML::Node& node) {
    const std::string& text = node.Scalar();
    spend(text.size());
    if (node.Tag() == "?") {  // plain: not quoted, no explicit tag
      if (text == "true" || text == "True" || text == "TRUE") return true;
      if (text == "false" || text == "False" || text == "FALSE") return false;
    }
    return text;
  }

  std::string key_text(const YAML::Node& key, int depth) {
    if (key.Type() == YAML::NodeType::Scalar) {
      spend(key.Scalar().size());
      return key.Scalar();
    }
    // A mapping or sequence used as a key is charged twice: once while it is converted, and again
    // for its compact text.
    const std::string text = json::to_compact_text(convert(key, depth));
    spend(text.size());
    return text;
  }

  std::size_t budget_;
};

}  // namespace

std::optional<std::string> parse_yaml_document(std::string_view text, nlohmann::json& out) {
  try {
    const YAML::Node root = YAML::Load(std::string(text));
    // For example, a 100-byte text gets 4 * 100 + 4096 = 4496 units.
    Converter converter(4 * text.size() + 4096);
    out = converter.convert(root, 0);
    return std::nullopt;
  } catch (const TooLarge&) {
    return std::string("the document is too large once its aliases are expanded");
  } catch (const YAML::Exception& e) {
    return std::string(e.what());
  } catch (const std::bad_alloc&) {
    return std::string("out of memory");
  }
}

}  // namespace brv::package_manager
