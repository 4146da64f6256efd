#include "console.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "orn/orn.h"

namespace {

// Whether the log's folder has room for what a run writes to it. Where it has none, the engine would lose the entries
// without a word. The last error tells why not.
bool HasRoom(const char* name) {
  constexpr size_t kRoomForEntries = 1 << 16;
  const HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD cause = WriteBytes(file, std::string(kRoomForEntries, ' '));
  const bool written = cause == ERROR_SUCCESS;
  SetFilePointerEx(file, {}, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  CloseHandle(file);
  SetLastError(cause);
  return written;
}

// Takes all that stands before the separator, and the separator, off the text.
std::string_view TakeUntil(std::string_view& text, std::string_view separator) {
  const std::string_view head = text.substr(0, text.find(separator));
  text.remove_prefix(std::min(text.size(), head.size() + separator.size()));
  return head;
}

// An error's entry ends its text with lines that tell where it happened; they are taken off from the last.
void TakePlace(BoxLog::Box& box) {
  std::string_view text = box.text;
  const auto take = [&text](std::string_view label) {
    const size_t start = text.rfind('\n') + 1;
    std::optional<std::string> value;
    if (!text.substr(start).starts_with(label)) return value;
    value = text.substr(start + label.size());
    text = text.substr(0, start > 1 ? start - 2 : 0);
    return value;
  };
  const auto info = take("More Error Information: ");
  const auto function = take("Function: ");
  const auto line = take("Line: ");
  if (const auto file = take("File: ")) {
    box = {.caption = box.caption,
           .text = std::string(text),
           .file = *file,
           .line = line ? std::atoi(line->c_str()) : 0,
           .function = function.value_or(""),
           .info = info.value_or("")};
  }
}

// The bytes from `from` to `end`, or fewer when the file has shrunk since.
std::optional<std::string> ReadRange(HANDLE file, uint64_t from, uint64_t end) {
  std::string bytes(end > from ? end - from : 0, '\0');
  SetFilePointerEx(file, {.QuadPart = static_cast<LONGLONG>(from)}, nullptr, FILE_BEGIN);
  size_t done = 0;
  for (DWORD count = 1; done < bytes.size() && count > 0; done += count) {
    const auto wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 24));
    if (!ReadFile(file, bytes.data() + done, wanted, &count, nullptr)) return std::nullopt;
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

std::wstring ToWide(std::string_view text) {
  const int length = static_cast<int>(text.size());
  std::wstring wide(text.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), length));
  return wide;
}

std::string ToCodePage(std::wstring_view text, UINT codePage) {
  const auto convert = [&](char* buffer, size_t size) {
    return WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), buffer, static_cast<int>(size),
                               nullptr, nullptr);
  };
  std::string bytes(convert(nullptr, 0), '\0');
  convert(bytes.data(), bytes.size());
  return bytes;
}

std::wstring SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  LocalFree(text);
  while (!message.empty() && iswspace(message.back())) message.pop_back();
  return message.empty() ? L"error " + std::to_wstring(code) : message;
}

std::wstring FromCurrentFolder(std::wstring_view path) {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  if (!folder.ends_with(L'\\')) folder += L'\\';
  const bool within =
      path.size() > folder.size() && CompareStringOrdinal(path.data(), static_cast<int>(folder.size()), folder.data(),
                                                          static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
  return std::wstring(within ? path.substr(folder.size()) : path);
}

DWORD WriteBytes(HANDLE file, std::string_view bytes) {
  for (DWORD written = 0; !bytes.empty(); bytes.remove_prefix(written)) {
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      const DWORD code = GetLastError();
      return code ? code : ERROR_WRITE_FAULT;
    }
    // A disk that takes no more bytes may still report success.
    if (written == 0) return GetFileType(file) == FILE_TYPE_DISK ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
  }
  return ERROR_SUCCESS;
}

std::optional<std::string> ReadFileBytes(const std::wstring& name, uint64_t from) {
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size{};
  const bool hasLength = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size);
  const auto bytes = hasLength ? ReadRange(file, from, size.QuadPart) : std::nullopt;
  const DWORD error = hasLength ? GetLastError() : ERROR_BAD_FILE_TYPE;
  CloseHandle(file);
  SetLastError(error);
  return bytes;
}

namespace {

bool WriteNewFile(const std::wstring& name, std::string_view bytes, DWORD disposition) {
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD code = WriteBytes(file, bytes);
  SetLastError(code);
  const bool written = code == ERROR_SUCCESS && (GetFileType(file) != FILE_TYPE_DISK || FlushFileBuffers(file));
  const DWORD error = GetLastError();
  const bool closed = CloseHandle(file);
  if (!written) SetLastError(error);
  return closed && written;
}

// A device or a pipe, which can only be written as it is.
bool IsNoDiskFile(const std::wstring& name) {
  const HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool isDisk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  return !isDisk;
}

}  // namespace

bool WriteFileBytes(const std::wstring& name, std::string_view bytes) {
  if (IsNoDiskFile(name)) return WriteNewFile(name, bytes, OPEN_EXISTING);
  // A read-only file is not written, as the system refuses to open it for writing, although it could be replaced.
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::wstring full(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
  wchar_t* fileName = nullptr;
  full.resize(GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), &fileName));
  if (full.empty() || !fileName) return false;
  const std::wstring folder(full.data(), fileName);
  wchar_t temporary[MAX_PATH] = {};
  if (!GetTempFileNameW(folder.c_str(), L"orn", 0, temporary)) return false;
  if (WriteNewFile(temporary, bytes, TRUNCATE_EXISTING) &&
      MoveFileExW(temporary, full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  const DWORD error = GetLastError();
  DeleteFileW(temporary);
  SetLastError(error);
  return false;
}

std::wstring ArgumentText(const ExtenderValue& argument) {
  if (argument.wideText) return argument.wideText;
  return argument.flags & ORN_STRING ? ToWide(static_cast<const char*>(argument.pointer)) : L"";
}

BoxLog::BoxLog() {
  char folder[MAX_PATH + 1] = ".";
  char name[MAX_PATH] = "";
  GetTempPathA(sizeof folder, folder);
  // Without it, errors would end the run unheard.
  if (!GetTempFileNameA(folder, "orn", 0, name)) {
    const std::string cause = ToCodePage(SystemMessage());
    throw std::runtime_error("cannot make a log file in " + std::string(folder) + ": " + cause);
  }
  name_ = name;
  if (!HasRoom(name)) {
    const std::string cause = ToCodePage(SystemMessage());
    DeleteFileA(name);
    throw std::runtime_error("no room for the log file in " + std::string(folder) + ": " + cause);
  }
  // A handle that reads no data stands in no writer's way.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  watch_ = CreateFileA(name, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
}

BoxLog::~BoxLog() {
  CloseHandle(watch_);
  DeleteFileA(name_.c_str());
}

// An entry is a time stamp, an empty line, the caption's line if any, an empty line, the text and a rule.
std::vector<BoxLog::Box> BoxLog::TakeNewBoxes() {
  // Entries are only added at the end, and asking for the size costs much less than reading.
  LARGE_INTEGER size{};
  if (GetFileSizeEx(watch_, &size) && static_cast<uint64_t>(size.QuadPart) == read_) return {};
  const std::string entries = ReadFileBytes(ToWide(name_), read_).value_or("");
  read_ += entries.size();
  std::vector<Box> boxes;
  for (std::string_view rest = entries; !rest.empty();) {
    std::string_view entry = TakeUntil(rest, "\r\n<HR>\r\n\r\n");
    TakeUntil(entry, "\r\n\r\n");
    const std::string_view caption = TakeUntil(entry, entry.starts_with("\r\n") ? "\r\n" : "\r\n\r\n");
    if (entry.ends_with("\r\n")) entry.remove_suffix(2);
    boxes.push_back({std::string(caption), std::string(entry)});
    TakePlace(boxes.back());
  }
  return boxes;
}
