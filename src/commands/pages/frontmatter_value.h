#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A value of the frontmatter block `brv pages get` prints, and the block
// style YAML it is written as.
namespace brv::commands::pages {

struct FrontmatterValue;
using FrontmatterList = std::vector<FrontmatterValue>;
// Pairs in writing order.
using FrontmatterMapping = std::vector<std::pair<std::string, FrontmatterValue>>;

// A list or a mapping held on the heap, so that a value can hold values of
// its own, still incomplete, type: nothing of `T` is used before the value
// type is complete (the members are defined below it). Copies are deep and
// equality compares the contents; a box moved from holds an empty `T`.
template <class T>
class FrontmatterBox {
public:
  FrontmatterBox(T items);  // NOLINT: a value is built from a list or a mapping as it is
  FrontmatterBox(const FrontmatterBox& other);
  FrontmatterBox(FrontmatterBox&& other) noexcept;
  FrontmatterBox& operator=(const FrontmatterBox& other);
  FrontmatterBox& operator=(FrontmatterBox&& other) noexcept;
  ~FrontmatterBox();

  const T& operator*() const;
  const T* operator->() const { return &**this; }
  bool operator==(const FrontmatterBox& other) const;

private:
  std::unique_ptr<T> items_;
};

struct FrontmatterValue {
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string,
               FrontmatterBox<FrontmatterList>, FrontmatterBox<FrontmatterMapping>>
      value;

  bool operator==(const FrontmatterValue&) const = default;

  // The list or mapping this value holds; none when it holds another kind.
  const FrontmatterList* list() const;
  const FrontmatterMapping* mapping() const;
};

template <class T>
FrontmatterBox<T>::FrontmatterBox(T items) : items_(std::make_unique<T>(std::move(items))) {}

template <class T>
FrontmatterBox<T>::FrontmatterBox(const FrontmatterBox& other) : items_(std::make_unique<T>(*other)) {}

template <class T>
FrontmatterBox<T>::FrontmatterBox(FrontmatterBox&& other) noexcept : items_(std::move(other.items_)) {}

template <class T>
FrontmatterBox<T>& FrontmatterBox<T>::operator=(const FrontmatterBox& other) {
  if (this != &other) items_ = std::make_unique<T>(*other);
  return *this;
}

template <class T>
FrontmatterBox<T>& FrontmatterBox<T>::operator=(FrontmatterBox&& other) noexcept {
  items_ = std::move(other.items_);
  return *this;
}

template <class T>
FrontmatterBox<T>::~FrontmatterBox() = default;

template <class T>
const T& FrontmatterBox<T>::operator*() const {
  static const T kEmpty;
  return items_ ? *items_ : kEmpty;
}

template <class T>
bool FrontmatterBox<T>::operator==(const FrontmatterBox& other) const {
  return **this == *other;
}

inline const FrontmatterList* FrontmatterValue::list() const {
  const auto* box = std::get_if<FrontmatterBox<FrontmatterList>>(&value);
  return box ? &**box : nullptr;
}

inline const FrontmatterMapping* FrontmatterValue::mapping() const {
  const auto* box = std::get_if<FrontmatterBox<FrontmatterMapping>>(&value);
  return box ? &**box : nullptr;
}

// The mapping as one block-style YAML document, without a document marker,
// ending in a line feed ("{}" and a line feed when empty). Strings a YAML
// 1.1 or 1.2 reader would take for null, a boolean or a number are single
// quoted ('' when empty); a string holding a line feed is a literal block
// where one can carry it, double quoted with escapes otherwise; others are
// plain where YAML allows. Empty lists and mappings are `[]` and `{}`;
// integers are decimal, other numbers the shortest text that reads back as
// the same double.
std::string write_frontmatter_yaml(const FrontmatterMapping& mapping);

}  // namespace brv::commands::pages
