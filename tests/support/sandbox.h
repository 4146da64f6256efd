// What keeps a test from harming anything but itself.
#pragma once

#include <filesystem>
#include <string_view>

// Makes a crash end the process with a backtrace and a failure, and makes every call of the engine that would log off,
// shut down, or change the clock or the computer's name do the same. A test that wants one patches it again.
void ProtectTestProcess();

// A new, empty folder that is the current directory until the end of the scope.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ~ScratchFolder();

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Writes a file, and its folders, below the current directory.
void WriteTestFile(const std::filesystem::path& name, std::string_view bytes);
