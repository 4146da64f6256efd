// The names that are not variables: built-in keywords, and those that the script, extenders and the host add.
#pragma once

#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/language/keywords.h"

struct NameMatch {
  int id;
  size_t length;
};

// Finds the longest of its names that a text begins with, ignoring case.
class NameIndex {
 public:
  static constexpr size_t kLongestName = sizeof(KeywordEntry::name);

  // Of two equal names the first stays.
  void Add(std::string_view name, int id);
  std::optional<int> Find(std::string_view name) const;

  // A whole word must be followed by a character that cannot continue a name.
  std::optional<NameMatch> Match(std::string_view text, bool wholeWord) const;

 private:
  std::unordered_map<std::string, int> ids_;
  std::bitset<kLongestName + 1> lengths_;
};

class Names {
 public:
  // Built-in keywords first, then functions of the script, of extenders and of the host.
  std::optional<NameMatch> Match(std::string_view text, bool wholeWord) const;

  // For any id but that of a user-defined function.
  const KeywordEntry& Row(int id) const {
    if (id < kFirstHostId) return kKeywordTable[id];
    return id < kFirstExtenderId ? hostRows_[id - kFirstHostId] : extenderRows_[id - kFirstExtenderId];
  }
  // The kind of any id, ORN_KIND_DISABLED included.
  int Kind(int id) const;

  void SetDisabled(Keyword keyword, bool disabled);
  // The built-in rows with their present kinds.
  std::vector<KeywordEntry> BuiltinRows() const;

  // Copies the table up to its end row.
  void SetHostRows(const KeywordEntry* rows);
  std::span<const KeywordEntry> HostRows() const { return hostRows_; }
  std::optional<int> FindHostId(std::string_view name) const { return host_.Find(name); }

  void AddExtenderRow(const KeywordEntry& row);
  std::span<const KeywordEntry> ExtenderRows() const { return extenderRows_; }

  void AddUdf(std::string_view name, int index);
  std::optional<int> FindUdfId(std::string_view name) const { return udfs_.Find(name); }
  void ForgetUdfs();

  // Changes whenever a name could mean something else than before.
  uint32_t Generation() const { return generation_; }

 private:
  NameIndex udfs_, extenders_, host_;
  std::vector<KeywordEntry> hostRows_, extenderRows_;
  std::bitset<kKeywordCount> disabled_;
  uint32_t generation_ = 1;
};
