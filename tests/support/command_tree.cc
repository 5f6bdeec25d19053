/*
 * Walks a cli::Command tree to list its leaf commands and to build a line that parses for each
 * one. leaves_below descends along a path and then does an iterative depth-first walk. leaf_line
 * appends the words the caller gave for the leaf; when there are none it adds a placeholder value
 * for every required argument declared on the leaf's node.
 */
#include "support/command_tree.h"

#include <algorithm>
#include <utility>

namespace brv::testing {

std::vector<Words> leaves_below(const cli::Command& root, const Words& path) {
  const cli::Command* node = &root;
  for (const std::string& word : path) {
    node = node->find_subcommand(word);
    // An unknown word in the path gives no leaves rather than a failure.
    if (node == nullptr) return {};
  }
  std::vector<Words> leaves;
  // The words are kept relative to the node the path reached, not to the root.
  std::vector<std::pair<const cli::Command*, Words>> pending = {{node, {}}};
  while (!pending.empty()) {
    auto [command, words] = std::move(pending.back());
    pending.pop_back();
    // When the path itself names a leaf, the result is a single empty Words.
    if (command->subcommands().empty()) {
      leaves.push_back(words);
      continue;
    }
    const auto& subs = command->subcommands();
    // Children are pushed in reverse so that they pop in definition order. With children a and b,
    // the stack holds b then a, so a's subtree is expanded before b's.
    for (auto sub = subs.rbegin(); sub != subs.rend(); ++sub) {
      Words next = words;
      next.push_back(sub->name());
      pending.emplace_back(&*sub, std::move(next));
    }
  }
  return leaves;
}

Words leaf_line(const cli::Command& root, const Words& family, const Words& leaf,
                const std::map<Words, Words>& given) {
  Words line = family;
  line.insert(line.end(), leaf.begin(), leaf.end());
  // The key is the leaf's words alone, without the family. Words that were given replace the
  // generated ones entirely.
  if (auto found = given.find(leaf); found != given.end()) {
    line.insert(line.end(), found->second.begin(), found->second.end());
    return line;
  }
  const cli::Command* node = &root;
  // Every word of the line, family included, must name an existing subcommand here.
  for (const std::string& word : line) node = node->find_subcommand(word);
  // A dashed UUID passes the value checks of IDs and of plain names alike.
  const std::string value = "11111111-1111-4111-8111-111111111111";
  for (const cli::Arg& arg : node->args()) {
    // An argument required unless another is given is given itself.
    if (!arg.is_required() && arg.required_unless().empty()) continue;
    if (arg.is_positional()) {
      line.push_back(value);
    } else {
      // For example, id "worker_id" with no long name gives "--worker-id=<value>".
      std::string name = arg.long_name().empty() ? arg.id() : arg.long_name();
      std::replace(name.begin(), name.end(), '_', '-');
      line.push_back("--" + name + "=" + value);
    }
  }
  return line;
}

}  // namespace brv::testing
