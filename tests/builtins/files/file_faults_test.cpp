// What a script cannot arrange for itself: full disks, failing calls, locks, huge files, ports and the user's answers.
#include <gtest/gtest.h>
#include <sddl.h>
#include <winioctl.h>

#include "base/file_io.h"
#include "core/bds.h"
#include "support/dialog_driver.h"
#include "support/import_patch.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

using namespace std::literals;

// Runs file built-ins in a scratch folder while chosen system calls are replaced by functions that
// fail, fall short or redirect. The scripts report an error number or a transcript, and the tests
// then look at the files themselves to see what was left behind. An ImportPatch works until its
// scope ends, and the replacements share state such as roomLeft and copyFailure, which a test must
// set anew before each call that is to fail.
class Files : public testing::Test {
 protected:
  // A missing file gives a text of its own, so it can be told from an empty one.
  static std::string Contents(const wchar_t* name) { return ReadWholeFile(name).value_or("(missing)"); }
  Settings& EngineSettings() { return host.Bds()->settings; }

  ScratchFolder folder;
  // Declared after the folder, so the host is built inside it and destroyed before it.
  TestHost host;
};

// Takes so many bytes and then reports success without taking any, as a full disk may.
size_t roomLeft = 0;
BOOL WINAPI WriteUntilFull(HANDLE file, const void* bytes, DWORD count, DWORD* written, OVERLAPPED*) {
  *written = 0;
  // Longer writes are those of the log.
  if (count > 8) {
    return WriteFile(file, bytes, count, written, nullptr);
  }
  // With room for 3, a write of 4 bytes stores 3 and still returns TRUE. Callers can notice the
  // shortage only by comparing the written count.
  const DWORD fitting = static_cast<DWORD>(std::min<size_t>(count, roomLeft));
  roomLeft -= fitting;
  return WriteFile(file, bytes, fitting, written, nullptr);
}

// The call itself succeeds and reports zero bytes available, so the engine's own check of the room
// has to refuse the operation.
BOOL WINAPI NoFreeSpace(const wchar_t*, ULARGE_INTEGER* available, ULARGE_INTEGER*, ULARGE_INTEGER*) {
  available->QuadPart = 0;
  return TRUE;
}

BOOL WINAPI Refuse() {
  // A failing call is expected to leave a reason, which the engine may query right after it.
  SetLastError(ERROR_CRC);
  return FALSE;
}

TEST_F(Files, BigEndianTextAndZeros) {
  // The sv suffix keeps the embedded zeros, which would end an ordinary string literal.
  WriteTestFile("be", "\xFE\xFF\0a\0\0\x04\x14\0\r\0\n"sv);
  WriteTestFile("zeros", "\0\0a\0b"sv);
  // Reading a line drops the zero character, so name is "aД", while the FileGet functions put the
  // given character in its place: "a#Д" and "**a*b". Appending "c" and a line break to the 5 bytes
  // of zeros gives 8, so that file stays in single bytes.
  EXPECT_EQ(host.Transcript(R"(f = FileOpen("be", "APPEND")
                               FileWrite(f, "z")
                               FileClose(f)
                               f = FileOpen("be", "READ", 1)
                               name = FileRead(f)
                               FileClose(f)
                               FileCopy("zeros", name, 0)
                               Echo(name : StrSub(FileGetW("be", "#"), 1, 3) : FileGet(name) : FileGet(name, "*"))
                               FileWrite(FileOpen("zeros", "APPEND", 1), "c")
                               Echo(FileSizeEx("zeros")))"),
            "aДa#Дab**a*b\n8\n");
  // The appended z and its line break follow the file's big-endian order, each with its zero byte
  // first.
  EXPECT_TRUE(Contents(L"be").ends_with("\0\n\0z\0\r\0\n"sv));
}

TEST_F(Files, Settings) {
  WriteTestFile("sub/a.txt", "1");
  WriteTestFile("sub/b.txtx", "22");
  WriteTestFile("long", std::string(1279, 'x') + '\n' + std::string(1280, 'x'));
  EngineSettings().fileListDelimiterWide = ';';
  // In this mode "*.txt" leaves out b.txtx, so the size is 1 and not 3.
  EngineSettings().fileMaskMode = 2;
  // With 0 a line of 1279 characters can still be read, and one of 1280 gives error 1591.
  EngineSettings().fileReadBufferSize = 0;
  EXPECT_EQ(host.Transcript(R"(Echo(FileSize("sub\*.txt") : FileItemize("sub\a*;sub\b*"))
                               f = FileOpen("long", "READ")
                               Echo(StrLen(FileRead(f)))
                               FileRead(f))"),
            "1a.txt;b.txtx\n1279\nerror 1591");
}

TEST_F(Files, OpenWaitsForALockedFileAndThenLooksAtItsEncoding) {
  WriteTestFile("log",
                "\xFF\xFE"
                "a\0"sv);
  // Static, because the replacement below cannot capture.
  static UniqueHandle lock;
  lock = OpenForWriting(L"log", OPEN_EXISTING);
  // The lock goes after the first attempt has failed.
  const ImportPatch attempts(
      "CreateFileW", +[](const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES*, DWORD disposition,
                         DWORD flags, HANDLE) {
        const HANDLE file = CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
        // The attempt above was made while the file was locked, so the engine has to try again.
        // The encoding can be read only after that, and the b must be appended as UTF-16 like the
        // text before it.
        if (name == L"log"sv && access == GENERIC_WRITE) lock.Reset();
        return file;
      });
  // Compared again at the end, since waiting for the file must not leave the process with another
  // error mode.
  const UINT errorMode = GetErrorMode();
  EXPECT_EQ(host.Transcript("f = FileOpen('log', 'APPEND', 0, 1)\nFileWrite(f, 'b')\nFileClose(f)"), "");
  EXPECT_EQ(Contents(L"log"),
            "\xFF\xFE"
            "a\0b\0\r\0\n\0"sv);
  EXPECT_EQ(GetErrorMode(), errorMode);
}

TEST_F(Files, ShortWritesAreErrorsAndAnAppendIsTakenBack) {
  WriteTestFile("source", "abcdef");
  WriteTestFile("target", "old");
  const ImportPatch disk("WriteFile", WriteUntilFull);
  const std::pair<const char*, int> cases[] = {{"FileWrite(FileOpen('w', 'WRITE'), 'abc')", 3467},
                                               {"FilePut('p', 'abcd')", 1802},
                                               {"FilePutW('p', 'a')", 1802},
                                               {"FileAppend('source', 'target')", 1014},
                                               {"FileAppend('source', 'new')", 1014}};
  for (const auto& [script, error] : cases) {
    // Each case uses the room up, so it is renewed. Each one needs more than 3 bytes: 'abc' with
    // its line break takes 5, and 'abcd' takes 4.
    roomLeft = 3;
    EXPECT_EQ(host.Run(script).error, error) << script;
  }
  // The three bytes that fitted have been cut off again. Where the append had to create its
  // target, the file is removed.
  EXPECT_EQ(Contents(L"target"), "old");
  EXPECT_EQ(Contents(L"new"), "(missing)");
}

// Writes half of what it is given into the temporary of a copy and then fails, as a copy that meets a bad sector, a
// locked range or a full volume does.
DWORD copyFailure = 0;
std::wstring copiedTo;
// Stands in for WriteFile during copies. It recognises the temporary by its name, remembers its
// path in copiedTo, and fails once when copyFailure is set.
BOOL WINAPI WriteHalf(HANDLE file, const void* bytes, DWORD count, DWORD* written, OVERLAPPED*) {
  wchar_t name[MAX_PATH] = {};
  GetFinalPathNameByHandleW(file, name, MAX_PATH, 0);
  const bool isTemporary = std::wstring_view(name).find(L"\\~orn") != std::wstring_view::npos;
  if (isTemporary) copiedTo = name;
  if (!isTemporary || !copyFailure) return WriteFile(file, bytes, count, written, nullptr);
  // Half of the bytes really reach the disk, 1 of the 3 in "new", so a partial temporary exists
  // when the engine cleans up.
  WriteFile(file, bytes, count / 2, written, nullptr);
  // Set after the write, which may change the last error itself. The exchange clears copyFailure,
  // so the next write goes through.
  SetLastError(std::exchange(copyFailure, 0));
  return FALSE;
}

TEST_F(Files, ACopyThatFailsMidwayKeepsTheOldTarget) {
  WriteTestFile("source", "new");
  const ImportPatch copy("WriteFile", WriteHalf);
  for (const DWORD failure : {ERROR_READ_FAULT, ERROR_DISK_FULL}) {
    WriteTestFile("target", "old");
    copyFailure = failure;
    EXPECT_EQ(host.Run("FileCopy('source', 'target', 0)").error, 1008) << failure;
    EXPECT_EQ(Contents(L"target"), "old") << failure;
    // The listing shows that no temporary is left beside the two files.
    EXPECT_EQ(host.Transcript("Echo(FileItemize('*'))"), "source\ttarget\n");
  }

  // Another name of the target sees the new contents.
  ASSERT_TRUE(CreateHardLinkW(L"link", L"target", nullptr));
  // Replacing the target by renaming the temporary over it would leave the link with "old", so the
  // contents must go into the existing file.
  EXPECT_EQ(host.Run("FileCopy('source', 'target', 0)").error, 0);
  EXPECT_EQ(Contents(L"link"), "new");
  ASSERT_TRUE(DeleteFileW(L"link"));

  // A move to another volume copies.
  const ImportPatch volumes(
      "MoveFileExW", +[](const wchar_t*, const wchar_t*, DWORD) -> BOOL {
        // This error tells the engine that a rename is impossible between the two places, so it
        // has to copy the contents and delete the source.
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return FALSE;
      });
  WriteTestFile("target", "old");
  copyFailure = ERROR_READ_FAULT;
  EXPECT_EQ(host.Run("FileMove('source', 'target', 0)").error, 1003);
  // The failed move left the old target and the source in place. copyFailure is cleared by then,
  // so the second move succeeds and the source is gone.
  EXPECT_EQ(host.Transcript("Echo(FileGet('target') : FileMove('source', 'target', 0))\n"
                            "Echo(FileGet('target') : FileExist('source'))"),
            "old1\nnew0\n");
}

// A temporary's name depends on its target, so a later copy onto the same target can find what an
// interrupted one left behind.
TEST_F(Files, TheNextCopyOntoATargetRemovesTheTemporaryOfAKilledOne) {
  WriteTestFile("source", "new");
  WriteTestFile("target", "old");
  const ImportPatch copy("WriteFile", WriteHalf);
  ASSERT_EQ(host.Run("FileCopy('source', 'target', 0)").error, 0);
  // The path was recorded during the copy just made, and the leftover is planted under exactly
  // that name.
  const std::filesystem::path temporary = std::filesystem::path(copiedTo).filename();
  WriteTestFile(temporary, "partial");
  // A name that merely contains the temporary's name must survive.
  WriteTestFile(L"other" + temporary.wstring(), "kept");
  EXPECT_EQ(host.Transcript("Echo(FileItemize('~orn*.*'))"), temporary.string() + "\n");
  // Spelled in capitals, the target must still lead to the same temporary name.
  EXPECT_EQ(host.Run("FileCopy('source', 'TARGET', 0)").error, 0);
  EXPECT_EQ(host.Transcript("Echo(FileItemize('*'))"), "other" + temporary.string() + "\tsource\ttarget\n");
}

// Returns the access list of a file as text, so that two files can be compared. The first call
// only asks for the size. If it gives none, the second call fails and the answer is "(none)".
std::wstring AccessList(const wchar_t* name) {
  DWORD size = 0;
  GetFileSecurityW(name, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  std::string descriptor(size, '\0');
  wchar_t* text = nullptr;
  if (!GetFileSecurityW(name, DACL_SECURITY_INFORMATION, descriptor.data(), size, &size) ||
      !ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                            DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return L"(none)";
  }
  std::wstring list = text;
  // The conversion allocates the text with LocalAlloc, so it is copied and freed here.
  LocalFree(text);
  return list;
}

TEST_F(Files, ACopyKeepsTheAccessRightsOfItsTarget) {
  WriteTestFile("source", "new");
  WriteTestFile("target", "old");
  PSECURITY_DESCRIPTOR own = nullptr;
  // A protected list that grants everyone full access. It inherits nothing from the folder, so it
  // differs from the one the source gets by default.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &own, nullptr));
  ASSERT_TRUE(SetFileSecurityW(L"target", DACL_SECURITY_INFORMATION, own));
  LocalFree(own);
  // Read back instead of compared with the literal above, as the system may write the same rights
  // in another form.
  const std::wstring rights = AccessList(L"target");
  EXPECT_EQ(host.Run("FileCopy('source', 'target', 0)").error, 0);
  EXPECT_EQ(Contents(L"target"), "new");
  EXPECT_EQ(AccessList(L"target"), rights);
  // If both files had the same rights, the check above would prove nothing.
  EXPECT_NE(AccessList(L"source"), rights);
}

TEST_F(Files, NamesOnAShareThatIsTheCurrentDirectory) {
  const ImportPatch current(
      "GetCurrentDirectoryW", +[](DWORD size, wchar_t* buffer) -> DWORD {
        constexpr std::wstring_view kShare = L"\\\\srv\\sh\\dir";
        // Follows the contract of the real function: a buffer that is too small gets the size with
        // the closing zero, 13 here, and otherwise the length without it, 12, is returned.
        if (size <= kShare.size()) return static_cast<DWORD>(kShare.size() + 1);
        buffer[kShare.copy(buffer, size)] = 0;
        return static_cast<DWORD>(kShare.size());
      });
  // A name that starts with a backslash is taken from the root of the share, \\srv\sh, and not
  // from a drive. The ".." is kept as written.
  EXPECT_EQ(host.Transcript(R"(Echo(FileFullName("a.txt") : "|" : FileFullName("\a.txt") : "|" : FileFullName("..\x"))
                               Echo(FileMapName("C:\b\a.txt", "*.bak") : "|" : FileMapName("a.txt", "sub\*.*")))"),
            "\\\\srv\\sh\\dir\\a.txt|\\\\srv\\sh\\a.txt|\\\\srv\\sh\\dir\\..\\x\n"
            "\\\\srv\\sh\\dir\\a.bak|\\\\srv\\sh\\dir\\sub\\a.txt\n");
}

// Both files exist and can be opened, so the errors come from the refused calls.
TEST_F(Files, FailingCallsAreReported) {
  WriteTestFile("a", "1");
  const ImportPatch stamps("SetFileTime", Refuse);
  const ImportPatch reads("ReadFile", Refuse);
  EXPECT_EQ(host.Run("FileTimeTouch('a')").error, 1128);
  EXPECT_EQ(host.Run("FileCompare('a', 'a')").error, 1801);
  EXPECT_EQ(host.Run("FileDigest('a', 'MD5', 0)").error, 1801);
}

TEST_F(Files, RoomIsNeededOnlyForBytesThatAreNewToTheVolume) {
  WriteTestFile("small", "1");
  WriteTestFile("large", "123");
  // A drive other than the current one, so that the move cannot be a mere rename. The room is
  // checked first, so the drive need not exist.
  const std::string otherDrive = std::filesystem::current_path().root_name() == "C:" ? "Z:\\x" : "C:\\x";
  const ImportPatch disk("GetDiskFreeSpaceExW", NoFreeSpace);
  // Replacing 1 byte with 3 needs 2 more. Further down, 1 byte over 3 needs none, nor does a move
  // within the volume, and both succeed with no room at all.
  EXPECT_EQ(host.Run("FileCopy('large', 'small', 0)").error, 1404);
  EXPECT_EQ(host.Run("FileMove('large', '" + otherDrive + "', 0)").error, 1405);
  EXPECT_EQ(host.Run("FileAppend('small', 'large')").error, 1406);
  EXPECT_EQ(host.Transcript("Echo(FileCopy('small', 'large', 0) : FileMove('large', 'moved', 0))"), "11\n");
}

TEST_F(Files, SizesAboveFourGigabytes) {
  // The sizes differ by exactly 4 GB, so their lower 32 bits are equal, and a comparison that
  // dropped the upper half would find the files the same length.
  for (const auto& [name, size] : {std::pair(L"five", 5ULL << 30), std::pair(L"nine", 9ULL << 30)}) {
    const UniqueHandle file = OpenForWriting(name, CREATE_NEW);
    DWORD unused;
    // A sparse file takes almost no room on the disk. The result is not checked, so on a volume
    // without sparse files the sizes stay right but the space may really be used.
    DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
    // One byte at position size - 1 gives the file its full length.
    ASSERT_TRUE(SeekTo(file.Get(), size - 1) && WriteAll(file.Get(), "x"));
  }
  // 5 and 9 GB add up to 15032385536, which no 32-bit integer holds, so sizes come back as
  // floating-point numbers or as text.
  EXPECT_EQ(
      host.Transcript(R"(Echo((FileSize("five") == 5368709120.0) : " " : FileSizeEx("*", 1) : " " : DirSize(".", 0, 1))
                               floats = FileInfoToArray("five")
                               texts = FileInfoToArray("five", 1)
                               Echo(VarType(floats[1, 1]) : " " : texts[0, 1] : " " : (FileCompare("five", "nine") & 3))
                               FileGet("five"))"),
      "1 15032385536 15032385536\n32 5368709120 2\nerror 3096");
}

TEST_F(Files, CopyToAPort) {
  // More than 64 KB, so a copy that stopped after one block of that size would show in the
  // comparison.
  WriteTestFile("job", std::string(70000, 'j'));
  WriteTestFile("empty", "");
  const ImportPatch ports(
      "CreateFileW", +[](const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES*, DWORD disposition,
                         DWORD flags, HANDLE) {
        if (name == L"USB001"sv) name = L"printed", disposition = OPEN_ALWAYS;
        return CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
      });
  // USB01 and COM10 are not treated as ports and become ordinary files of 70000 bytes each, 140000
  // together. An empty file cannot be sent to a port.
  EXPECT_EQ(host.Transcript(R"(Echo(FileCopy("job", "no\dir\usb001", 0) : FileCompare("job", "printed"))
                               Echo(FileCopy("job", "USB01", 0) : FileCopy("job", "COM10", 0) : FileSize("USB01|COM10"))
                               FileCopy("empty", "USB001", 0))"),
            "10\n11140000\nerror 1008");
}

TEST_F(Files, ScanFindsUsbDrivesAndRememberedConnections) {
  const ImportPatch types(
      "GetDriveTypeW", +[](const wchar_t* root) -> UINT {
        // X is a CD drive, Y and Z have no root, and every other letter is a network drive.
        return root[0] == 'X' ? DRIVE_CDROM : root[0] >= 'Y' ? DRIVE_NO_ROOT_DIR : DRIVE_REMOTE;
      });
  // An event serves as the device handle, because the engine needs a real handle that it can
  // close.
  const ImportPatch device("CreateFileW", +[] { return CreateEventW(nullptr, FALSE, FALSE, nullptr); });
  const ImportPatch bus(
      "DeviceIoControl", +[](HANDLE, DWORD, void*, DWORD, STORAGE_DEVICE_DESCRIPTOR* answer) -> BOOL {
        answer->BusType = BusTypeUsb;
        return TRUE;
      });
  static bool listed;
  // Assigns false and returns it as 0, which is NO_ERROR, so each scan starts a fresh enumeration.
  const ImportPatch open("WNetOpenEnumW", +[]() -> DWORD { return listed = false; });
  const ImportPatch next(
      "WNetEnumResourceW", +[](HANDLE, DWORD* count, NETRESOURCEW* batch) -> DWORD {
        *count = 2;
        // A connection without a local name has to be skipped and not read as a drive.
        batch[0] = {};
        batch[1] = {.lpLocalName = const_cast<wchar_t*>(L"y:")};
        // The first call delivers the batch, and the next one ends the enumeration.
        return std::exchange(listed, true) ? ERROR_NO_MORE_ITEMS : NO_ERROR;
      });
  EXPECT_EQ(host.Transcript("Echo(DiskScan(0) : '|' : DiskScan(96) : '|' : DiskScan(3))"), "Z:|X:\tY:|\n");
}

TEST_F(Files, TimeTextWithoutTheLocaleFunctions) {
  WriteTestFile("a", "");
  const ImportPatch locale("GetDateFormatA", Refuse);
  // 1 for IDATE puts the day before the month, so 5 April 2003 prints as 5/04/03. The other
  // settings are 0, and 12:07 must come out as PM.
  const ImportPatch order("GetProfileIntA", +[](const char*, const char* key) -> UINT { return key == "IDATE"sv; });
  const ImportPatch texts(
      "GetProfileStringA", +[](const char*, const char*, const char* fallback, char* text, DWORD size) {
        return static_cast<DWORD>(XStrCopy({text, size}, fallback));
      });
  EXPECT_EQ(host.Transcript("FileTimeSet('a', '2003:04:05:12:07:00')\nEcho(FileTimeGet('a'))"), " 5/04/03  12:07PM\n");
}

TEST_F(Files, HostAnswersForTheEmptyMask) {
  // The engine asks the function itemizenull when FileItemize gets an empty mask, and the 7 it
  // returns opens the transcript.
  host.Define("itemizenull", {}, [](const HostCall& call) { return call.Answer({.integer = 7, .flags = ORN_INT}); });
  EXPECT_EQ(host.Transcript("d = DirItemize('')\nEcho(FileItemize('') : VarType(d) : '[' : FileItemPath('') : ']')"),
            "7128[]\n");
}

TEST_F(Files, DryRunsShowEachName) {
  WriteTestFile("a", "1");
  WriteTestFile("a.bak", "1");
  std::string captions;
  for (const auto& box :
       host.Run("FileNameEval1('a')\nFileNameEval2('none|a.bak|a', '*.old')\nFileNameEval2('a', '*.bak')").boxes) {
    // Keeps the last part of the path. Without a backslash rfind gives npos, and npos + 1 is 0, so
    // the whole text is taken, as with the box that no one answered.
    captions += box.caption + ':' + box.text.substr(box.text.rfind('\\') + 1) + '\n';
  }
  EXPECT_EQ(captions,
            "FileNameEval1:a\nFileNameEval2 Source does not exist:none.old\nFileNameEval2 File OverWritten:a.old\n"
            "FileNameEval2 File OverWritten:a.old\nConfirm File Replace: cancelled, no one to answer:\n"
            "FileNameEval2 User Selected Cancel:a.bak\n");
}

// The sources 1, 2 and 3 hold "s". Their targets hold "t", and are older than, as old as and newer than the source.
TEST_F(Files, OverwriteAnswers) {
  struct Answers {
    std::vector<int> buttons;
    const char* outcome;
  };
  // An outcome has two characters for each target: its contents, then R if the read-only attribute
  // was set or "-" if not. IDOK, 103, IDOK gives "sRt-sR": copied, kept, copied. A list shorter
  // than three means that its last button also settled the remaining files. With 106 the target of
  // equal age is replaced and the newer one is kept.
  const Answers cases[] = {{{IDOK, 103, IDOK}, "sRt-sR\n"}, {{103, 101}, "t-sRsR\n"},
                           {{104, 104, 104}, "sRsRt-\n"},   {{106}, "sRsRt-\n"},
                           {{102, 105}, "t-t-sR\n"},        {{IDOK, IDCANCEL}, "sRt-t-\n"}};
  host.ShowDialogs();
  for (const auto& [buttons, outcome] : cases) {
    // Every round rebuilds the files, since the one before has replaced some targets and changed
    // their times.
    ASSERT_EQ(host.Run(R"(DirMake("to")
                          For i = 1 To 3
                              FilePut(i, "s")
                              FilePut("to\" : i, "t")
                              FileTimeSet(i, "2002:01:01")
                              FileTimeSet("to\" : i, (2000 + i) : ":01:01")
                          Next)")
                  .error,
              0);
    {
      // Must be in place before the script runs, because the copy waits for its dialogs. The block
      // ends the driver before the results are read.
      const DialogDriver user([&](DialogDriver& screen) {
        for (const int button : buttons) {
          const DrivenDialog dialog = screen.Await("Confirm File Replace");
          EXPECT_EQ(dialog.Text(112), "1/1/2002  12:00:00 AM   1 bytes");
          EXPECT_EQ(dialog.Text(106), "Use Ne&wer All");
          dialog.Close(button);
        }
      });
      // IDCANCEL ends the script with 9999, and the targets not yet handled keep their old
      // contents.
      EXPECT_EQ(host.Run("FileCopyAttr('1|2|3', 'to', 1, 'R')").error, buttons.back() == IDCANCEL ? 9999 : 0);
    }
    // Clears the read-only attribute after recording it, or the next round could not write its
    // targets.
    EXPECT_EQ(host.Transcript(R"(found = ""
                                 For i = 1 To 3
                                     found = found : FileGet("to\" : i) : StrSub(FileAttrGet("to\" : i), 1, 1)
                                 Next
                                 FileAttrSet("to\*", "r")
                                 Echo(found))"),
              outcome);
  }
}

}  // namespace
