#pragma once

// A list the terminal UI loads in the background: nothing received yet
// (drawn as loading), the list, or the one-line message of a failed first load.
//
//   Loadable<records::Run> runs;                  // NotLoaded
//   runs = Loaded<records::Run>{page.runs};
//   if (const auto* list = loaded_list(runs)) ...

#include <string>
#include <variant>
#include <vector>

namespace brv::workers_ui::app {

struct NotLoaded {
  bool operator==(const NotLoaded&) const = default;
};

template <class T>
struct Loaded {
  std::vector<T> items;
  bool operator==(const Loaded&) const = default;
};

struct LoadFailed {
  std::string message;  // one line (sanitize_status_text)
  bool operator==(const LoadFailed&) const = default;
};

template <class T>
using Loadable = std::variant<NotLoaded, Loaded<T>, LoadFailed>;

// The loaded list, or null while nothing is loaded or the load failed.
template <class T>
const std::vector<T>* loaded_list(const Loadable<T>& loadable) {
  const auto* loaded = std::get_if<Loaded<T>>(&loadable);
  return loaded ? &loaded->items : nullptr;
}

template <class T>
std::vector<T>* loaded_list(Loadable<T>& loadable) {
  auto* loaded = std::get_if<Loaded<T>>(&loadable);
  return loaded ? &loaded->items : nullptr;
}

}  // namespace brv::workers_ui::app
