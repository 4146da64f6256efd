// Icons of real, hand-made and damaged programs.
#include <gtest/gtest.h>

#include <cstring>

#include "base/file_io.h"
#include "base/paths.h"
#include "support/import_patch.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

std::string Words(std::initializer_list<int> words) {
  std::string bytes;
  for (const int word : words) bytes += {static_cast<char>(word), static_cast<char>(word >> 8)};
  return bytes;
}

std::string IconFile(int side, const std::string& image) {
  return Words({0, 1, 1, side * 0x101, 0, 1, 8, static_cast<int>(image.size()), 0, 22, 0}) + image;
}

// A 16-bit program with one icon of 32 bytes.
std::string NeProgram(int shift = 4) {
  std::string bytes = "MZ" + std::string(58, '\0') + Words({64, 0});
  bytes += "NE" + std::string(34, '\0') + Words({64, 96}) + std::string(24, '\0');
  bytes += Words({shift, 0x8003, 1, 0, 0, 10, 2, 0, 1, 0, 0, 0});
  bytes.resize(160);
  return bytes + std::string(32, 'o');
}

class Icons : public testing::Test {
 protected:
  Icons() {
    WriteTestFile("a.exe", program);
    WriteTestFile("small.ico", IconFile(16, newImage));
  }
  static std::string Contents(CText<wchar_t> name) { return ReadWholeFile(name).value(); }

  // Where the directory of the program's resources begins.
  size_t ResourceStart() const {
    IMAGE_SECTION_HEADER section;
    std::memcpy(&section, &program[program.find(".rsrc")], sizeof(section));
    return section.PointerToRawData;
  }

  const std::string program = Contents(std::wstring(SplitPath(ModuleFileName(nullptr)).folder) + L"icon_program.exe");
  const std::string newImage = "a new small icon";
  ScratchFolder folder;
  TestHost host;
};

TEST_F(Icons, InfoAndExtractOfAProgramInUse) {
  const UniqueHandle inUse = OpenForReading(L"a.exe");
  WriteTestFile("out.ico", std::string(500, 'x'));
  EXPECT_EQ(host.Transcript(R"(i = IconInfo("a.exe", 0)
                               Echo(i[0, 0, 0] : i[1, 0, 0] : i[1, 0, 3] : i[1, 1, 3] : " " : i[2, 2, 1] : " " : i[2, 2, 3])
                               Echo(IconExtract("a.exe", "out.ico", 2) : " " : FileSize("out.ico"))
                               i = IconInfo("out.ico", 1)
                               Echo(i[0, 0] : i[0, 1] : i[1, 2] : " " : i[2, 0] : " " : i[2, 3])
                               IconReplace("a.exe", "small.ico"))"),
            "22COLOR DEPTH4 16 32\n2 86\n2WIDTH32 2 32\nerror 1308");
  EXPECT_TRUE(Contents(L"out.ico").ends_with("large image 2...................small image 1..."));
}

// A mask names no file, and the disk is full for new files.
TEST_F(Icons, AnIconFileThatCannotBeWrittenWholeKeepsTheOldOne) {
  WriteTestFile("out.ico", "old");
  EXPECT_EQ(host.Run("IconExtract('a.exe', 'o*.ico', 1)").error, 1305);
  const ImportPatch fullDisk(
      "WriteFile", +[](HANDLE file, const void* bytes, DWORD count, DWORD* written, OVERLAPPED*) -> BOOL {
        wchar_t name[MAX_PATH] = {};
        GetFinalPathNameByHandleW(file, name, MAX_PATH, 0);
        const std::wstring_view path = name;
        if (path.find(L"\\~orn") == path.npos && !path.ends_with(L".ico"))
          return WriteFile(file, bytes, count, written, nullptr);
        *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
      });
  EXPECT_EQ(host.Run("IconExtract('a.exe', 'out.ico', 1)").error, 1758);
  EXPECT_EQ(Contents(L"out.ico"), "old");
  EXPECT_EQ(host.Transcript("Echo(FileItemize('*'))"), "a.exe\tout.ico\tsmall.ico\n");
}

TEST_F(Icons, ReplaceFindsEachImageByItsId) {
  EXPECT_EQ(host.Transcript("Echo(IconReplace('a.exe', 'small.ico', 2))"), "1\n");
  EXPECT_EQ(Contents(L"a.exe"), std::string(program).replace(program.find("small image"), 16, newImage));

  // Its ids run downwards.
  EXPECT_EQ(host.Transcript(R"(FileCopy(FileLocate("notepad.exe"), "n.exe", 0)
                               count = IconExtract("n.exe", "n.ico", 1)
                               Echo((count > 1) : (IconReplace("n.exe", "n.ico") == count) : FileCompare("n.exe", FileLocate("notepad.exe"))))"),
            "110\n");
}

TEST_F(Icons, GroupKeepsOnlyWhatWasReplaced) {
  WriteTestFile("unfit.ico", IconFile(48, newImage));
  EXPECT_EQ(host.Transcript("Echo(IconReplace('a.exe', 'unfit.ico', 1, 1))"), "0\n");
  {
    const ImportPatch failing("UpdateResourceW", +[]() -> BOOL { return FALSE; });
    EXPECT_EQ(host.Run("IconReplace('a.exe', 'small.ico', 1, 1)").error, 1313);
  }
  EXPECT_EQ(Contents(L"a.exe"), program);
  EXPECT_EQ(
      host.Transcript(
          R"(Echo(IconReplace("a.exe", "small.ico", 1, 1) : IconExtract("a.exe", "1.ico", 1) : IconExtract("a.exe", "2.ico", 2)))"),
      "112\n");
  EXPECT_TRUE(Contents(L"1.ico").ends_with(newImage));
}

TEST_F(Icons, SixteenBitProgram) {
  WriteTestFile("ne.exe", NeProgram());
  WriteTestFile("padded.ico", IconFile(32, std::string(24, 'n')));
  EXPECT_EQ(host.Transcript("Echo(IconReplace('ne.exe', 'small.ico') : IconReplace('ne.exe', 'padded.ico'))"), "01\n");
  EXPECT_EQ(Contents(L"ne.exe"), NeProgram().replace(160, 24, 24, 'n'));
}

TEST_F(Icons, Errors) {
  const auto patched = [&](size_t at, const std::string& bytes) {
    return std::string(program).replace(at, bytes.size(), bytes);
  };
  const size_t group = program.find(Words({0, 1, 2, 0x1010}));
  const char* replace = "IconReplace('x', 'small.ico')";
  const char* extract = "IconExtract('x', 'out.ico', 1)";
  const struct {
    std::string contents;
    const char* script;
    int error;
  } cases[] = {
      {"", replace, 1309},
      {"", "IconInfo('x', 2)", 1759},
      {"", "IconReplace('none', 'none')", 1303},
      {"", "IconReplace('x', 'none')", 1304},
      {program, "IconReplace('x', 'small.ico', 0)", 1466},
      {program, "IconExtract('x', 'out.ico', 3)", 1466},
      {program, "IconExtract('x', 'x', 1)", 1305},
      {IconFile(16, newImage).substr(0, 30), "IconReplace('a.exe', 'x')", 1306},
      {program.substr(0, 64), replace, 1310},
      {program.substr(0, ResourceStart() + 40), replace, 1313},
      {patched(ResourceStart() + 20, Words({0, 0x8000})), extract, 1313},  // the first type leads back to the root
      {patched(group + 4, Words({500})), replace, 1680},                   // more entries than bytes
      {patched(group + 14, Words({-1, -1})), extract, 1680},               // an image larger than its resource
      {NeProgram(), extract, 1757},
      {NeProgram(), "IconReplace('x', 'small.ico', 2)", 1466},
      {NeProgram(200), replace, 1313},
      {NeProgram(12), replace, 1313},
  };
  for (const auto& [contents, script, error] : cases) {
    WriteTestFile("x", contents);
    EXPECT_EQ(host.Run(script).error, error) << script << " on " << contents.size() << " bytes";
    EXPECT_TRUE(Contents(L"x") == contents);
  }
}

// Each word of the resources in turn is made huge, or the file is cut off there.
TEST_F(Icons, DamagedResourcesNeverCrash) {
  const char* script = R"(ErrorMode(@OFF)
                          IconInfo("x", 0)
                          IconExtract("x", "out.ico", 1)
                          IconReplace("x", "small.ico", 2)
                          FileVerInfo("x", "", "Comments")
                          Echo(1))";
  const char* versionScript = "FileVerInfo('x', '', 'Comments')\nFileVerInfo('x', '', '')\nEcho(1)";
  const size_t version = program.find(std::string("V\0S\0_\0V", 7)) - 6;
  const size_t end = program.find(Words({0x407, 1200, 0x409}));
  for (size_t at = ResourceStart(); at < std::min(version, ResourceStart() + 400); at += 2) {
    WriteTestFile("x", at % 16 == 0 ? program.substr(0, at) : std::string(program).replace(at, 2, "\xF0\xFF"));
    ASSERT_EQ(host.Transcript(script), "1\n") << at;
  }
  for (size_t at = version; at < end; at += 2) {
    WriteTestFile("x", at % 32 == 2 ? program.substr(0, at) : std::string(program).replace(at, 2, "\xF0\xFF"));
    ASSERT_EQ(host.Transcript(versionScript), "1\n") << at;
  }
}

}  // namespace
