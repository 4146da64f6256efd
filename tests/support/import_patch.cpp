#include "support/import_patch.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

void** FindImport(const char* name) {
  auto* base = reinterpret_cast<char*>(GetModuleHandleA("ornengine.dll"));
  if (!base) return nullptr;
  const auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const DWORD imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports); library->Name; ++library) {
    // The linker aligns the tables of names to four bytes only.
    using NameEntry [[gnu::aligned(4)]] = uint64_t;
    const NameEntry* names = reinterpret_cast<NameEntry*>(base + library->OriginalFirstThunk);
    for (size_t i = 0; names[i]; ++i) {
      if (IMAGE_SNAP_BY_ORDINAL64(names[i]) || std::strcmp(base + names[i] + sizeof(WORD), name) != 0) continue;
      return reinterpret_cast<void**>(base + library->FirstThunk) + i;
    }
  }
  return nullptr;
}

void* Replace(void** slot, void* function) {
  DWORD protection = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
  // The table of addresses can be aligned as loosely as that of the names.
  char* bytes = reinterpret_cast<char*>(slot);
  void* old = nullptr;
  std::memcpy(&old, bytes, sizeof old);
  std::memcpy(bytes, &function, sizeof function);
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return old;
}

}  // namespace

ImportPatch::ImportPatch(const char* name, void* standIn) : slot_(FindImport(name)) {
  if (slot_) original_ = Replace(slot_, standIn);
}

ImportPatch::~ImportPatch() {
  if (slot_) Replace(slot_, original_);
}
