#include "dialogs/host_menus/menu_outline.h"

#include "base/text.h"

namespace {

constexpr size_t kMaxMenuLine = 2052;
constexpr size_t kLevels = 4;

// What is missing, by the level of the last title.
constexpr Message kFaultAfterTitle[] = {Message::MenuNeedCodeOrSecondTitle, Message::MenuNeedCodeOrThirdTitle,
                                        Message::MenuNeedCodeOrFourthTitle, Message::MenuNeedCodeAfterFourthTitle};
constexpr Message kFaultAfterCode[] = {Message::MenuNeedCodeOrTopTitle, Message::MenuNeedCodeOrTitleToSecond,
                                       Message::MenuNeedCodeOrTitleToThird};

// Takes the first line off the text.
std::string_view ReadMenuLine(std::string_view& text) {
  const size_t end = std::min(text.find_first_of("\n\x1A"), text.size());
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return TrimRight(Truncated(line, kMaxMenuLine));
}

bool IsComment(std::string_view line) {
  line = TrimLeft(line);
  return line.empty() || line.front() == '\'' || line.front() == ';';
}

// Nothing for a line of code.
std::optional<size_t> TitleLevel(std::string_view line) {
  const size_t blanks = line.find_first_not_of(' ');
  return blanks < kLevels && line[blanks] != '\t' ? std::optional(blanks) : std::nullopt;
}

Message TitleFault(const std::vector<MenuEntry>& before, size_t level) {
  if (before.empty()) return level == 0 ? Message::None : Message::MenuNeedFirstTitle;
  const MenuEntry& last = before.back();
  if (last.code.empty()) return level == last.level + 1 ? Message::None : kFaultAfterTitle[last.level];
  return level <= last.level ? Message::None : kFaultAfterCode[last.level];
}

}  // namespace

MenuOutline ReadMenuOutline(std::string_view text) {
  MenuOutline outline;
  std::vector<MenuEntry>& entries = outline.entries;
  while (!text.empty()) {
    const std::string_view line = ReadMenuLine(text);
    const bool comment = IsComment(line);
    const auto level = comment ? std::nullopt : TitleLevel(line);
    if (!level) {
      std::string_view& code = entries.empty() ? outline.initialCode : entries.back().code;
      if (!comment || !code.empty()) code = {code.empty() ? line.data() : code.data(), text.data()};
      continue;
    }
    outline.fault = TitleFault(entries, *level);
    if (outline.fault != Message::None) {
      outline.faultyLine = line;
      break;
    }
    if (!entries.empty()) entries.back().isPopup = entries.back().code.empty();
    std::string_view rest = text;
    entries.push_back({.level = *level, .line = line.substr(*level), .nextLine = ReadMenuLine(rest)});
  }
  return outline;
}
