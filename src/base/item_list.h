// Item lists: texts whose items are separated by one delimiter character. The empty text has no items; any other has
// one more than it has delimiters.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "base/text.h"

// The delimiter that a script's argument stands for: a tab when it is empty, nothing when it is too long.
template <class Char>
std::optional<TextView<Char>> ItemDelimiter(TextView<Char> argument) {
  static constexpr Char kTab[] = {'\t'};
  if (argument.empty()) return TextView<Char>(kTab, 1);
  if (CharLength(argument) != argument.size()) return std::nullopt;
  return argument;
}

// Hands out the items one after the other, as views into the list.
template <class Char>
class ItemWalker {
 public:
  ItemWalker(TextView<Char> list, TextView<Char> delimiter) : rest_(list), delimiter_(delimiter), done_(list.empty()) {}

  std::optional<TextView<Char>> Next() {
    if (done_) return std::nullopt;
    size_t end = 0;
    while (end < rest_.size() && (rest_[end] != delimiter_[0] || !rest_.substr(end).starts_with(delimiter_))) {
      end += CharLength(rest_, end);
    }
    const TextView<Char> item = rest_.substr(0, end);
    done_ = end == rest_.size();
    if (!done_) rest_.remove_prefix(end + delimiter_.size());
    return item;
  }

 private:
  TextView<Char> rest_;
  TextView<Char> delimiter_;
  bool done_;
};

template <class Char>
std::vector<TextView<Char>> SplitItems(TextView<Char> list, std::type_identity_t<TextView<Char>> delimiter) {
  std::vector<TextView<Char>> items;
  for (ItemWalker<Char> walker(list, delimiter); const auto item = walker.Next();) items.push_back(*item);
  return items;
}

// The items with `separator` between them.
template <class Char, class Items>
Text<Char> JoinItems(const Items& items, TextView<Char> separator) {
  Text<Char> list;
  bool first = true;
  for (const auto& item : items) {
    if (!std::exchange(first, false)) list += separator;
    list += item;
  }
  return list;
}
