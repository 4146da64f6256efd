#include "core/language/names.h"

#include "base/text.h"
#include "core/language/scanner.h"

namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = LowerCase(c);
  return folded;
}

NameIndex IndexKeywords() {
  NameIndex index;
  for (const KeywordEntry& row : kKeywordTable) {
    if (row.id != Id(Keyword::Spare)) index.Add(RowName(row), row.id);
  }
  return index;
}

const NameIndex kQuickLook = IndexKeywords();

}  // namespace

void NameIndex::Add(std::string_view name, int id) {
  ids_.emplace(Folded(name), id);
  lengths_.set(name.size());
}

std::optional<int> NameIndex::Find(std::string_view name) const {
  const auto found = ids_.find(Folded(name));
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

std::optional<NameMatch> NameIndex::Match(std::string_view text, bool wholeWord) const {
  if (ids_.empty()) return std::nullopt;
  for (size_t length = std::min(text.size(), kLongestName); length > 0; --length) {
    if (!lengths_[length] || (wholeWord && length < text.size() && IsNameCharacter(text[length]))) continue;
    if (const auto id = Find(text.substr(0, length))) return NameMatch{*id, length};
  }
  return std::nullopt;
}

std::optional<NameMatch> Names::Match(std::string_view text, bool wholeWord) const {
  // Only the internal names, which begin with "?", are longer than an operator.
  constexpr size_t kLongestOperator = 2;
  const bool isOperator = !wholeWord && !text.starts_with('?');
  if (const auto match = kQuickLook.Match(isOperator ? text.substr(0, kLongestOperator) : text, wholeWord))
    return match;
  if (const auto match = udfs_.Match(text, wholeWord)) return match;
  if (const auto match = extenders_.Match(text, wholeWord)) return match;
  return wholeWord ? host_.Match(text, wholeWord) : std::nullopt;
}

int Names::Kind(int id) const {
  if (IsUdfId(id)) return ORN_KIND_FUNCTION;
  return Row(id).kind | (id < kKeywordCount && disabled_[id] ? ORN_KIND_DISABLED : 0);
}

void Names::SetDisabled(Keyword keyword, bool disabled) {
  disabled_[Id(keyword)] = disabled;
  ++generation_;
}

std::vector<KeywordEntry> Names::BuiltinRows() const {
  std::vector rows(kKeywordTable.begin(), kKeywordTable.end());
  for (KeywordEntry& row : rows) row.kind = Kind(row.id);
  return rows;
}

void Names::SetHostRows(const KeywordEntry* rows) {
  ++generation_;
  host_ = {};
  hostRows_.clear();
  for (int row = 0; rows && row < kMaxHostRows && rows[row].nameLength != 0; ++row) {
    hostRows_.push_back(rows[row]);
    host_.Add(RowName(rows[row]), kFirstHostId + row);
  }
}

void Names::AddExtenderRow(const KeywordEntry& row) {
  ++generation_;
  extenderRows_.push_back(row);
  extenders_.Add(RowName(row), kFirstExtenderId + static_cast<int>(extenderRows_.size()) - 1);
}

void Names::AddUdf(std::string_view name, int index) {
  ++generation_;
  udfs_.Add(name, kFirstUdfId + index);
}

void Names::ForgetUdfs() {
  ++generation_;
  udfs_ = {};
}
