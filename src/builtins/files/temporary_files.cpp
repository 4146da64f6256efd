// New, empty files in the user's temporary folder.
#include "core/language/call.h"

namespace {

void FileCreateTemp(Call& call) {
  const std::wstring folder =
      QueryText<wchar_t>([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
  if (folder.empty()) return call.Fail(Message::FileCreateTempCannotGetTemporaryPath);
  // The system fills in up to MAX_PATH characters, and refuses a folder that leaves no room in them.
  std::wstring name(folder.size() + MAX_PATH, L'\0');
  // Some systems give a name whose file they could not make, as for a prefix that holds a drive or a missing folder.
  if (!GetTempFileNameW(folder.c_str(), call.Text<wchar_t>(1).c_str(), 0, name.data()) ||
      GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return call.Fail(Message::FileCreateTempCannotCreateTemporaryFile);
  }
  call.Return(UpToTerminator<wchar_t>(name));
}

const BuiltinGroup kTemporaryFileBuiltins = {{Keyword::FileCreateTemp, FileCreateTemp}};

}  // namespace
