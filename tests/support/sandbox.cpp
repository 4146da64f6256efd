#include "support/sandbox.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include "console.h"
#include "support/import_patch.h"

namespace {

// Resolve the offsets with: llvm-symbolizer-19 -p --relative-address -e MODULE OFFSET...
[[noreturn]] void Die(const char* why, DWORD code) {
  std::fprintf(stderr, "%s (%08lX)\n", why, code);
  void* frames[48];
  const int count = CaptureStackBackTrace(0, std::size(frames), frames, nullptr);
  for (int i = 0; i < count; ++i) {
    void* module = nullptr;
    char name[MAX_PATH] = "?";
    if (RtlPcToFileHeader(frames[i], &module)) GetModuleFileNameA(static_cast<HMODULE>(module), name, sizeof name);
    std::fprintf(stderr, "  %s 0x%llx\n", name,
                 reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(module));
  }
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), 70);
  std::abort();
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* crash) { Die("The test crashed", crash->ExceptionRecord->ExceptionCode); }
void Forbidden() { Die("The test reached a call that would harm the machine", 0); }

}  // namespace

void ProtectTestProcess() {
  SetUnhandledExceptionFilter(OnCrash);
  static const ImportPatch guards[] = {{"ExitWindowsEx", Forbidden},
                                       {"SetSystemPowerState", Forbidden},
                                       {"SetLocalTime", Forbidden},
                                       {"SetComputerNameExW", Forbidden}};
}

ScratchFolder::ScratchFolder() : previous_(std::filesystem::current_path()) {
  // A short name without blanks, whoever runs the test.
  int number = 0;
  do {
    path_ = L"C:\\scratch" + std::to_wstring(++number);
  } while (!std::filesystem::create_directory(path_));
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteTestFile(const std::filesystem::path& name, std::string_view bytes) {
  if (name.has_parent_path()) std::filesystem::create_directories(name.parent_path());
  if (!WriteFileBytes(name, bytes)) throw std::runtime_error("cannot write " + name.string());
}
