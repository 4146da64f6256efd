// Reading a host's menu file, and telling the user what is wrong with it.
#pragma once

#include <optional>
#include <string>

#include "core/bds.h"
#include "orn/menus.h"

// Lasts for one call of an export. Its failures are shown in boxes, and never reach the error word.
class MenuFile {
 public:
  MenuFile(BDS& bds, HWND owner, CText<char> title) : bds_(bds), owner_(owner), title_(title) {}

  static std::string_view PathOf(const MenuFileRecord& record);
  bool Open(const MenuFileRecord& record);
  // The DOS date and time of the open file.
  std::pair<WORD, WORD> Stamp() const;
  // The text, ready to be read as lines; nothing after a failure has been shown. Closes the file.
  std::optional<std::string> Read(Message readError);

  Failure MenuErrorBox(Message message) const;
  void ShowLine(Message title, std::string_view line) const;

  // Runs `work`, which gives a zero result when memory runs out.
  template <class Work>
  auto Guarded(Message noMemory, Work work) const {
    const auto result = CatchOutOfMemory(bds_, [&] { return std::optional(work()); });
    if (!result) CatchOutOfMemory(bds_, [&] { MenuErrorBox(noMemory); });
    return result.value_or(decltype(work()){});
  }

 private:
  BDS& bds_;
  HWND owner_;
  CText<char> title_;
  Restorer<Message> pendingError_{bds_.error, Message::None};
  std::string path_;
  UniqueHandle file_;
};
