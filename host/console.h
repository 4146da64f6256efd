// Text and files for the console host.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::wstring ToWide(std::string_view text);
std::string ToCodePage(std::wstring_view text, UINT codePage = CP_ACP);

// The system's text for an error code, by default the thread's last error, without its line end.
std::wstring SystemMessage(DWORD code = GetLastError());

// The path from the current folder when it lies within, else as it stands.
std::wstring FromCurrentFolder(std::wstring_view path);

// The bytes from `from` up to the length that the file had when it was opened. Nothing when it cannot be read, with
// the reason in the thread's last error: ERROR_BAD_FILE_TYPE for a device or a pipe, which has no length and need
// never end.
std::optional<std::string> ReadFileBytes(const std::wstring& name, uint64_t from = 0);
// Writes all the bytes: the system's error code, or 0 when all were written.
DWORD WriteBytes(HANDLE file, std::string_view bytes);
// Replaces the file only once the new one is written whole, beside it, and on the disk: on failure, with the reason in
// the thread's last error, an old file stays as it was. A device or a pipe is written as it is.
bool WriteFileBytes(const std::wstring& name, std::string_view bytes);

// The text of Echo's argument.
std::wstring ArgumentText(const struct ExtenderValue& argument);

// A temporary file for the engine's log mode, from which the boxes are read back.
class BoxLog {
 public:
  struct Box {
    std::string caption;
    std::string text;
    // Where an error happened: the file (empty for other boxes), its line (0 when not known), the user-defined
    // function, and the error's additional text.
    std::string file;
    int line = 0;
    std::string function;
    std::string info;
  };

  BoxLog();
  BoxLog(const BoxLog&) = delete;
  ~BoxLog();

  const char* Name() const { return name_.c_str(); }
  // A handle that reads the file's size.
  HANDLE Watch() const { return watch_; }
  std::vector<Box> TakeNewBoxes();

 private:
  std::string name_;
  HANDLE watch_ = INVALID_HANDLE_VALUE;
  uint64_t read_ = 0;
};
