// Plain file input and output. A failure leaves its reason in the thread's last error.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/owners.h"
#include "base/text.h"

UniqueHandle OpenForReading(CText<wchar_t> name, DWORD share = FILE_SHARE_READ);
UniqueHandle OpenForWriting(CText<wchar_t> name, DWORD disposition, DWORD share = 0);

std::optional<uint64_t> FileHandleSize(HANDLE file);

// What the system knows of a file by its handle, among it the volume and index that tell it from every other file;
// nothing when it cannot be opened.
std::optional<BY_HANDLE_FILE_INFORMATION> FileIdentity(CText<wchar_t> name);
bool IsSameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);

// False for a device or a pipe, which has no length and need never end.
inline bool IsDiskFile(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }

// The whole of a file that has just been opened.
std::optional<std::string> ReadAll(HANDLE file);
std::optional<std::string> ReadWholeFile(CText<wchar_t> name);

// False unless every byte was written.
bool WriteAll(HANDLE file, std::string_view bytes);

// Opens or creates the file, adds the bytes at its end and closes it again.
bool AppendToFile(CText<wchar_t> name, std::string_view bytes);

// One read of up to a buffer's worth: the bytes that came, which are none at the end of the file.
std::optional<std::string_view> ReadChunk(HANDLE file, std::span<char> buffer);

// False unless the file's position is that far from its start afterwards.
bool SeekTo(HANDLE file, uint64_t offset);

// The bytes that this user may still write on the volume that holds the folder (the current one when it is empty),
// wherever mount points and links lead.
std::optional<uint64_t> FreeBytesAt(const std::wstring& folder);
// The same for the volume of an open file, which costs no lookup of a name.
std::optional<uint64_t> FreeBytesOfVolume(HANDLE file);

// Gives an open file these attributes (none when 0) and this time of last writing. The handle needs leave to write
// attributes, which one that was opened before the file became read-only keeps.
bool SetAttributesAndWriteTime(HANDLE file, DWORD attributes, const FILETIME& written);

// While it lives, a drive without a disk makes a call fail instead of making Windows ask the user for one.
class NoCriticalErrorBoxes {
 public:
  NoCriticalErrorBoxes() = default;
  NoCriticalErrorBoxes(const NoCriticalErrorBoxes&) = delete;
  ~NoCriticalErrorBoxes() {
    const LastErrorKeeper keeper;
    SetErrorMode(previous_);
  }

 private:
  UINT previous_ = SetErrorMode(SEM_FAILCRITICALERRORS);
};
