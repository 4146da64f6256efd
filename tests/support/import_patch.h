#pragma once

// While it lives, the engine's calls of a Windows function reach a stand-in. This is the seam for what Wine lacks and
// for what would harm the machine; the engine needs no code for it. Nothing happens when the engine does not import
// the function.
class ImportPatch {
 public:
  template <class Function>
  ImportPatch(const char* name, Function* standIn) : ImportPatch(name, reinterpret_cast<void*>(standIn)) {}
  ImportPatch(const char* name, void* standIn);
  ImportPatch(const ImportPatch&) = delete;
  ~ImportPatch();

 private:
  void** slot_;
  void* original_ = nullptr;
};
