#include "support/import_patch.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

using Base = char*;

// The linker aligns the tables of names to four bytes only.
using NameEntry [[gnu::aligned(4)]] = uint64_t;

// The slot of `name` in one library's table of addresses, given its table of names.
void** FindInTable(Base base, DWORD names, DWORD addresses, const char* name) {
  const auto* entries = reinterpret_cast<const NameEntry*>(base + names);
  for (size_t i = 0; entries[i]; ++i) {
    if (IMAGE_SNAP_BY_ORDINAL64(entries[i]) || std::strcmp(base + entries[i] + sizeof(WORD), name) != 0) continue;
    return reinterpret_cast<void**>(base + addresses) + i;
  }
  return nullptr;
}

// Libraries that the engine loads on first use have tables of their own, whose records hold the same two offsets.
struct OnDemandImport {
  DWORD attributes, name, module, addresses, names, bound, unload, stamp;
};

void** FindImport(const char* name) {
  auto* base = reinterpret_cast<Base>(GetModuleHandleA("ornengine.dll"));
  if (!base) return nullptr;
  const auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto& directories = headers->OptionalHeader.DataDirectory;
  const DWORD imports = directories[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports); library->Name; ++library) {
    if (void** slot = FindInTable(base, library->OriginalFirstThunk, library->FirstThunk, name)) return slot;
  }
  const DWORD onDemand = directories[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress;
  if (!onDemand) return nullptr;
  for (auto* library = reinterpret_cast<OnDemandImport*>(base + onDemand); library->name; ++library) {
    if (void** slot = FindInTable(base, library->names, library->addresses, name)) return slot;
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
