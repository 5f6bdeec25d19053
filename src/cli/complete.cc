/*
 * Computes shell completion candidates by replaying a partly typed command line through Walker.
 * The constructor enters the root, and walk passes each middle word to step. step updates state
 * that candidates later reads: the chain of entered commands, the count of positionals filled, the
 * option awaiting a value, the options already given, and whether "--" or `help` was seen.
 * candidates then chooses what to offer for the last word by precedence: a pending option value
 * first, then the help path, trailing words, "--name=value", options, and finally subcommands with
 * positional values.
 */
#include "cli/complete.h"

#include <algorithm>

#include "cli/help.h"

namespace brv::cli {

namespace {

// substr clamps to the text length, so a prefix longer than the text never matches. An empty
// prefix matches everything, so an empty word offers every candidate.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Empty help gives no description at all rather than an empty one. Otherwise the text is cut at
// the first line feed, or kept whole when it has none.
std::optional<std::string> first_line(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text.substr(0, text.find('\n')));
}

class Walker {
public:
  Walker(const Command& root, const PathCompleter& paths) : paths_(paths) { enter(root); }

  void walk(const std::vector<std::string>& words) {
    // Index 0 is the command name and the last word is the one being completed, so only the words
    // between them are replayed. With fewer than three words nothing is walked.
    for (std::size_t i = 1; i + 1 < words.size(); ++i) step(words[i]);
  }

  std::vector<Candidate> candidates(std::string_view word) const {
    // The previous word was an option that expects a separate value, so only its values are
    // offered, even for a word that starts with "-".
    if (pending_ != nullptr) return values(*pending_, word, "");
    if (help_path_) return subcommands(word, false);
    if (trailing_) {
      const Arg* slot = last_ != nullptr ? last_ : next_positional();
      return slot != nullptr ? values(*slot, word, "") : std::vector<Candidate>{};
    }
    // For example, with "--format=js", eq is 8 and the name is "format". Values are filtered by
    // "js" and returned with "--format=" in front, so the whole word is replaced. An unknown
    // option or a flag offers nothing.
    if (starts_with(word, "--") && word.find('=') != std::string_view::npos) {
      auto eq = word.find('=');
      const Arg* arg = find_long(word.substr(2, eq - 2));
      if (arg == nullptr || !arg->takes_value()) return {};
      return values(*arg, word.substr(eq + 1), word.substr(0, eq + 1));
    }
    if (starts_with(word, "-")) return options(word);
    std::vector<Candidate> out = subcommands(word, true);
    if (const Arg* slot = next_positional()) {
      for (Candidate& c : values(*slot, word, "")) out.push_back(std::move(c));
    }
    return out;
  }

private:
  const Command& command() const { return *chain_.back(); }

  // Entering a command resets the positional count and last_ for that command. given_ and the
  // chain are kept, so ancestors' globals stay visible and stay marked as given.
  void enter(const Command& cmd) {
    chain_.push_back(&cmd);
    positional_index_ = 0;
    last_ = nullptr;
    for (const Arg& a : cmd.args()) {
      if (a.is_positional() && a.is_last()) last_ = &a;
    }
  }

  // The own positional (not the one after "--") that the next word fills.
  const Arg* next_positional() const {
    std::size_t index = 0;
    for (const Arg& a : command().args()) {
      if (!a.is_positional() || a.is_last()) continue;
      // For example, with positionals A, B (multiple) and C, and positional_index_ at 3: A has
      // index 0, and B has index 1, which is below 3 and multiple, so B is returned. A multiple
      // positional soaks up every later word.
      if (index == positional_index_ || (index < positional_index_ && a.is_multiple())) return &a;
      ++index;
    }
    return nullptr;
  }

  // The options the command accepts: its own, then its ancestors' globals.
  std::vector<const Arg*> accepted_options() const {
    std::vector<const Arg*> out;
    // Walks from the innermost command outward, so own options come first and win in find_long and
    // find_short. Only the innermost command contributes its non-global options.
    for (std::size_t k = chain_.size(); k-- > 0;) {
      for (const Arg& a : chain_[k]->args()) {
        if (!a.is_positional() && (k + 1 == chain_.size() || a.is_global())) out.push_back(&a);
      }
    }
    return out;
  }

  const Arg* find_long(std::string_view name) const {
    for (const Arg* a : accepted_options()) {
      // The empty-name check keeps an input like "--=x" from matching an option that has no long
      // form.
      if (!a->long_name().empty() && a->long_name() == name) return a;
    }
    return nullptr;
  }

  const Arg* find_short(char c) const {
    for (const Arg* a : accepted_options()) {
      if (a->short_name() == c) return a;
    }
    return nullptr;
  }

  void step(std::string_view word) {
    // This word was the pending option's value, so it is consumed without being inspected.
    if (pending_ != nullptr) {
      pending_ = nullptr;
      return;
    }
    if (help_path_) {
      // After `help`, words only descend the subcommand tree. Unknown words are ignored, and
      // nothing else is parsed.
      if (const Command* sub = command().find_subcommand(word)) chain_.push_back(sub);
      return;
    }
    if (trailing_) return;
    if (word == "--") {
      trailing_ = true;
      return;
    }
    if (starts_with(word, "--")) {
      auto eq = word.find('=');
      const Arg* arg = find_long(word.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2));
      if (arg == nullptr) return;
      given_.push_back(arg);
      // With "--name=value" the value is already inside the word, so nothing is left pending.
      if (arg->takes_value() && eq == std::string_view::npos) pending_ = arg;
      return;
    }
    // A cluster such as "-vo" is read letter by letter. The first letter that takes a value ends
    // the cluster, and the next word is its value only when that letter is last; in "-ofile",
    // "file" is the value. An unknown letter stops the scan.
    if (word.size() > 1 && word[0] == '-') {
      for (std::size_t j = 1; j < word.size(); ++j) {
        const Arg* arg = find_short(word[j]);
        if (arg == nullptr) return;
        given_.push_back(arg);
        if (arg->takes_value()) {
          if (j + 1 == word.size()) pending_ = arg;
          return;
        }
      }
      return;
    }
    if (const Command* sub = command().find_subcommand(word)) {
      enter(*sub);
      return;
    }
    // `help` counts only where subcommands exist and none is named help; otherwise it fills a
    // positional like any other word.
    if (word == "help" && !command().subcommands().empty()) {
      help_path_ = true;
      return;
    }
    ++positional_index_;
  }

  std::vector<Candidate> subcommands(std::string_view word, bool with_help) const {
    std::vector<Candidate> out;
    auto add = [&](const std::string& name, const std::string& about) {
      if (starts_with(name, word)) out.push_back({name, first_line(about)});
    };
    for (const Command& sub : command().subcommands()) {
      // Hidden subcommands and hidden aliases are never offered, although lookups still accept
      // them.
      if (sub.is_hidden()) continue;
      add(sub.name(), sub.about());
      for (const std::string& alias : sub.aliases()) add(alias, sub.about());
    }
    if (with_help && !command().subcommands().empty()) {
      add("help", "Print this message or the help of the given subcommand(s)");
    }
    return out;
  }

  std::vector<Candidate> options(std::string_view word) const {
    std::vector<Candidate> out;
    const bool with_short = !starts_with(word, "--");
    auto add = [&](const std::string& form, const std::string& help) {
      if (starts_with(form, word)) out.push_back({form, first_line(help)});
    };
    for (const Arg* a : accepted_options()) {
      if (a->is_hidden()) continue;
      // An option already given is left out unless it may repeat. given_ spans the whole walk, so
      // a global given before a subcommand counts too.
      if (!a->is_multiple() && std::find(given_.begin(), given_.end(), a) != given_.end()) continue;
      if (!a->long_name().empty()) add("--" + a->long_name(), a->help());
      if (with_short && a->short_name() != 0) add(std::string("-") + a->short_name(), a->help());
    }
    if (command().has_help_flag()) {
      add("--help", "Print help");
      if (with_short) add("-h", "Print help");
    }
    if (!chain_.front()->version().empty()) {
      add("--version", "Print version");
      if (with_short) add("-V", "Print version");
    }
    return out;
  }

  std::vector<Candidate> values(const Arg& arg, std::string_view word, std::string_view prefix) const {
    std::vector<Candidate> out;
    // Possible values take precedence over any completer. They are offered without descriptions,
    // each with the prefix in front.
    if (!arg.possible_values().empty()) {
      for (const PossibleValue& v : arg.possible_values()) {
        if (starts_with(v.name, word)) out.push_back({std::string(prefix) + v.name, std::nullopt});
      }
      return out;
    }
    std::vector<Candidate> found;
    if (arg.completer()) {
      found = arg.completer()(word);
    } else if (arg.value_kind() != ValueKind::Text && paths_) {
      found = paths_(word, arg.value_kind());
    }
    for (Candidate& c : found) {
      c.value.insert(0, prefix);
      out.push_back(std::move(c));
    }
    return out;
  }

  // Held by reference. The completer given to complete outlives the Walker, because both live only
  // for that call.
  const PathCompleter& paths_;
  CommandChain chain_;
  std::size_t positional_index_ = 0;
  const Arg* last_ = nullptr;
  const Arg* pending_ = nullptr;
  std::vector<const Arg*> given_;
  bool trailing_ = false;
  bool help_path_ = false;
};

}  // namespace

std::vector<Candidate> complete(const Command& root, const std::vector<std::string>& words,
                                const PathCompleter& paths) {
  Walker walker(root, paths);
  walker.walk(words);
  // With only the command name present, the completed word is empty, so everything at the root is
  // offered.
  return walker.candidates(words.size() > 1 ? std::string_view(words.back()) : std::string_view());
}

}  // namespace brv::cli
