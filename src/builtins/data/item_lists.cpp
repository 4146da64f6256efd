// Item lists, and lines of comma-separated values. Items count from 1.
#include <list>

#include "base/csv.h"
#include "base/item_list.h"
#include "base/wildcards.h"
#include "core/language/call.h"

namespace {

constexpr int kLastItem = -1;

template <class Char>
struct ItemList {
  TextView<Char> text;
  TextView<Char> delimiter;

  // The number of the first item that `accepts` takes, given the item and its number; 0 for none.
  template <class Accepts>
  int Find(Accepts accepts) const {
    ItemWalker<Char> walker(text, delimiter);
    for (int number = 1; const auto item = walker.Next(); ++number) {
      if (accepts(*item, number)) return number;
    }
    return 0;
  }

  std::optional<TextView<Char>> At(int64_t index) const {
    std::optional<TextView<Char>> found;
    Find([&](TextView<Char> item, int number) {
      if (number == index || index == kLastItem) found = item;
      return number == index;
    });
    return found;
  }

  size_t OffsetOf(TextView<Char> item) const { return item.data() - text.data(); }

  Text<Char> Spliced(size_t offset, size_t length, TextView<Char> replacement) const {
    return Text<Char>(text).replace(offset, length, replacement);
  }
};

// The list at that argument, with the delimiter that follows it.
template <class Char>
std::optional<ItemList<Char>> ReadList(const Call& call, int position) {
  const auto delimiter = ItemDelimiter(call.Text<Char>(position + 1));
  if (!delimiter) return Fail(call.bds, Message::DelimiterNotOneCharacter);
  return ItemList<Char>{call.Text<Char>(position), *delimiter};
}

template <class Char>
void ItemCount(Call& call) {
  const auto list = ReadList<Char>(call, 1);
  if (!list) return;
  int count = 0;
  for (ItemWalker<Char> walker(list->text, list->delimiter); walker.Next();) ++count;
  call.Return(count);
}

template <class Char>
void ItemExtract(Call& call) {
  if (const auto list = ReadList<Char>(call, 2)) call.Return(list->At(call.Int(1)).value_or(TextView<Char>()));
}

template <class Char>
void ItemLocate(Call& call) {
  const TextView<Char> wanted = call.Text<Char>(1);
  const auto list = ReadList<Char>(call, 2);
  if (list) call.Return(list->Find([&](TextView<Char> item, int) { return item == wanted; }));
}

template <class Char>
void ItemLocateWild(Call& call) {
  const auto pattern = call.Text<Char>(1);
  const auto list = ReadList<Char>(call, 2);
  const int start = call.Int(4);
  if (!list || start < 1) return;
  const bool matchesEmpty = pattern.empty() || (pattern.size() == 1 && pattern[0] == '*');
  call.Return(list->Find([&](TextView<Char> item, int number) {
    return number >= start && (item.empty() ? matchesEmpty : WildMatchLen(item, pattern) == item.size());
  }));
}

// The index is the number of items that stand before the new one.
template <class Char>
void ItemInsert(Call& call) {
  Text<Char> item(call.Text<Char>(1));
  const int64_t index = call.Int(2);
  const auto list = ReadList<Char>(call, 3);
  if (!list) return;
  if (list->text.empty()) return call.Return(item);
  const auto next = index >= 0 ? list->At(index + 1) : std::nullopt;
  if (next) return call.Return(list->Spliced(list->OffsetOf(*next), 0, item.append(list->delimiter)));
  call.Return(list->Spliced(list->text.size(), 0, item.insert(0, list->delimiter)));
}

template <class Char>
void ItemRemove(Call& call) {
  const auto list = ReadList<Char>(call, 2);
  if (!list) return;
  const auto item = list->At(call.Int(1));
  if (!item) return call.Return(list->text);
  // An item takes the delimiter behind it along; the last one takes that before it.
  size_t offset = list->OffsetOf(*item);
  if (offset > 0 && offset + item->size() == list->text.size()) offset -= list->delimiter.size();
  call.Return(list->Spliced(offset, item->size() + list->delimiter.size(), {}));
}

template <class Char>
void ItemReplace(Call& call) {
  const auto list = ReadList<Char>(call, 3);
  if (!list) return;
  const auto item = list->At(call.Int(2));
  if (!item) return call.Return(list->text);
  call.Return(list->Spliced(list->OffsetOf(*item), item->size(), call.Text<Char>(1)));
}

// Windows compares in 16 bits, and would convert an 8-bit item anew for each comparison.
std::wstring SortKey(std::string_view item) { return Widen(item); }
std::wstring SortKey(std::wstring_view item) { return std::wstring(item); }

template <class Char, Case Rule>
void ItemSort(Call& call) {
  const auto list = ReadList<Char>(call, 1);
  if (!list) return;
  std::list<std::pair<std::wstring, TextView<Char>>> keyed;
  for (const auto item : SplitItems(list->text, list->delimiter)) keyed.emplace_back(SortKey(item), item);
  keyed.sort([](const auto& a, const auto& b) {
    const CText<wchar_t> first = a.first, second = b.first;
    if (first.empty() || second.empty()) return !second.empty();
    const int relation = CompareByLocale(first, second, Rule);
    return (relation == 0 && Rule == Case::Ignore ? CompareByLocale(first, second) : relation) < 0;
  });

  Text<Char> sorted;
  for (const auto& [key, item] : keyed) sorted.append(item).append(list->delimiter);
  if (!keyed.empty()) sorted.resize(sorted.size() - list->delimiter.size());
  call.Return(sorted);
}

template <class Char>
std::optional<Char> ReadCsvDelimiter(const Call& call, int position) {
  return call.Has(position) ? CsvDelimiter(call.Text<Char>(position)) : Char{','};
}

template <class Char>
void ItemCountCsv(Call& call) {
  const auto delimiter = ReadCsvDelimiter<Char>(call, 3);
  if (!delimiter) return call.Fail(Message::ItemCountCsvInvalidDelimiter);
  const auto count = CountCsvFields(call.Text<Char>(1), *delimiter);
  count ? call.Return(*count) : call.Fail(Message::ItemCountCsvInvalidLine);
}

// What follows the field is not examined.
template <class Char>
void ItemExtractCsv(Call& call) {
  const auto line = call.Text<Char>(2);
  const bool keepBlanks = call.Int(3) & 1;
  const auto delimiter = ReadCsvDelimiter<Char>(call, 4);
  if (!delimiter) return call.Fail(Message::ItemExtractCsvInvalidDelimiter);
  const auto index = call.Int(1) == kLastItem ? CountCsvFields(line, *delimiter) : call.Int(1);
  if (!index) return call.Fail(Message::ItemCountCsvInvalidLine);

  CsvScanner<Char> scanner(line, *delimiter);
  for (int number = 1; number <= *index && scanner.Next(); ++number) {
    if (number == *index) return call.Return(scanner.Field(keepBlanks));
  }
  scanner.Invalid() ? call.Fail(Message::ItemExtractCsvInvalidLine) : call.Return(TextView<Char>());
}

const BuiltinGroup kItemListBuiltins = {
    {Keyword::ItemCount, ByCallWidth<ItemCount<char>, ItemCount<wchar_t>>},
    {Keyword::ItemCountCsv, ByCallWidth<ItemCountCsv<char>, ItemCountCsv<wchar_t>>},
    {Keyword::ItemExtract, ByCallWidth<ItemExtract<char>, ItemExtract<wchar_t>>},
    {Keyword::ItemExtractCsv, ByCallWidth<ItemExtractCsv<char>, ItemExtractCsv<wchar_t>>},
    {Keyword::ItemInsert, ByCallWidth<ItemInsert<char>, ItemInsert<wchar_t>>},
    {Keyword::ItemLocate, ByCallWidth<ItemLocate<char>, ItemLocate<wchar_t>>},
    {Keyword::ItemLocateWild, ByCallWidth<ItemLocateWild<char>, ItemLocateWild<wchar_t>>},
    {Keyword::ItemRemove, ByCallWidth<ItemRemove<char>, ItemRemove<wchar_t>>},
    {Keyword::ItemReplace, ByCallWidth<ItemReplace<char>, ItemReplace<wchar_t>>},
    {Keyword::ItemSort, ByCallWidth<ItemSort<char, Case::Exact>, ItemSort<wchar_t, Case::Exact>>},
    {Keyword::ItemSortNc, ItemSort<char, Case::Ignore>},
};

}  // namespace
