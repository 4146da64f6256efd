// What needs a stand-in for Windows, or a look at the system behind the script's back.
#include <windows.h>

#include <gtest/gtest.h>
#include <mmsystem.h>
#include <wincrypt.h>

#include "base/hex_text.h"
#include "base/owners.h"
#include "base/text.h"
#include "support/import_patch.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

// The stand-ins write down their calls here.
char journal[1024];

void Note(const std::string& call) { lstrcatA(journal, (call + ";").c_str()); }

class Services : public testing::Test {
 protected:
  Services() { journal[0] = 0; }

  ScratchFolder folder;
  TestHost host;
};

template <DWORD Error>
BOOL WINAPI RefuseLogon(const wchar_t*, const wchar_t* domain, const wchar_t* password, DWORD, const wchar_t*,
                        wchar_t* commandLine, DWORD, void*, const wchar_t*, STARTUPINFOW*, PROCESS_INFORMATION*) {
  Note(Narrow(commandLine) + (*domain == '.' ? " dot" : " named") + (password ? "" : " bare"));
  SetLastError(Error);
  return FALSE;
}

BOOL WINAPI NoteLaunchAsCaller() {
  Note("as the caller");
  return FALSE;
}

TEST_F(Services, LogonIsRetriedWithTheComputerNameAndWithoutPassword) {
  const ImportPatch logon("CreateProcessWithLogonW", RefuseLogon<ERROR_LOGON_FAILURE>);
  EXPECT_EQ(host.Transcript("RunWithLogon('p', '', '', @NORMAL, @WAIT, 'u', '.', '', -1)"), "error 1932");
  EXPECT_STREQ(journal, R"("p" dot;"p" named;"p" named bare;)");
}

TEST_F(Services, ShortcutNeverRunsAsTheCaller) {
  const ImportPatch logon("CreateProcessWithLogonW", RefuseLogon<ERROR_FILE_NOT_FOUND>);
  const ImportPatch direct("CreateProcessW", NoteLaunchAsCaller), shell("ShellExecuteExW", NoteLaunchAsCaller);
  const RunResult run = host.Run(R"(ShortcutMake('link.lnk', 'C:\windows\notepad.exe', '', '', @NORMAL)
                                    RunWithLogon('link', '', '', @NORMAL, @WAIT, 'u', 'd', 'secret', 0))");
  EXPECT_EQ(run.error, 1932);
  EXPECT_STREQ(journal, R"("link" named;"C:\windows\notepad.exe" named;)");
}

BOOL WINAPI LogOnAsSelf(const wchar_t*, const wchar_t*, const wchar_t*, DWORD, DWORD, HANDLE* token) {
  return OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, token);
}

LSTATUS WINAPI HiveIsLoaded() { return ERROR_SHARING_VIOLATION; }

BOOL WINAPI Refuse() { return FALSE; }

BOOL WINAPI NoteLaunchAsUser(HANDLE, const wchar_t*, wchar_t*, void*, void*, BOOL, DWORD flags, void*, const wchar_t*,
                             STARTUPINFOW* startup, PROCESS_INFORMATION*) {
  Note(Narrow(CText(startup->lpDesktop)) + Format(" %lX", flags));
  return TRUE;
}

BOOL WINAPI ReportMinorVersion2(OSVERSIONINFOA* version) {
  version->dwMinorVersion = 2;
  return TRUE;
}

BOOL WINAPI NoteGrant() {
  Note("grant");
  return TRUE;
}

bool IsImpersonating() {
  UniqueHandle token;
  return OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.Receive());
}

TEST_F(Services, LogonFallbackRevertsOnEveryPath) {
  const ImportPatch logon("CreateProcessWithLogonW", RefuseLogon<ERROR_ACCESS_DENIED>), user("LogonUserW", LogOnAsSelf),
      hive("RegLoadKeyW", HiveIsLoaded), launch("CreateProcessAsUserW", NoteLaunchAsUser);
  const ImportPatch version("GetVersionExA", ReportMinorVersion2), grant("SetUserObjectSecurity", NoteGrant);
  host.Run(R"(profiles = RegOpenKey(@REGMACHINE, 'SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList')
              RegSetExpSz(profiles, RegQueryKey(profiles, 0) : '[ProfileImagePath]', 'C:\users'))");
  const char script[] = "Echo(RunWithLogon('p', '', '', @NORMAL, @NOWAIT, 'u', 'd', 'secret', 0))";
  EXPECT_EQ(host.Transcript(script), "1\n");
  EXPECT_FALSE(IsImpersonating());
  const ImportPatch noGrant("SetUserObjectSecurity", Refuse);
  EXPECT_EQ(host.Transcript(script), "error 1932");
  EXPECT_FALSE(IsImpersonating());
  // No token is left installed.
  EXPECT_EQ(host.Transcript("Run('p', '')"), "error 1932");
  EXPECT_STREQ(journal, R"("p" named;grant;grant;winsta0\default 30;"p" named;)");
}

BOOL WINAPI NoteExit(UINT flags, DWORD) {
  Note(Format("exit %X", flags));
  return FALSE;
}

BOOL WINAPI NoteClock(const SYSTEMTIME* time) {
  Note(Format("%d-%d", time->wYear, time->wSecond));
  return TRUE;
}

BOOL WINAPI NoteRename(COMPUTER_NAME_FORMAT format, const wchar_t* name) {
  Note(Narrow(name) + std::to_string(format));
  return FALSE;
}

TEST_F(Services, MachineRequestsReachWindows) {
  const ImportPatch exit("ExitWindowsEx", NoteExit), clock("SetLocalTime", NoteClock),
      rename("SetComputerNameExW", NoteRename);
  EXPECT_EQ(
      host.Transcript(R"(Echo(IntControl(66, 0, 1, 0, 0) : IntControl(67, 0, 0, 0, 0) : IntControl(68, 0, 0, 0, 0))
                               Echo(IntControl(58, '2031:01:02:03:04:05', 0, 0, 0) : IntControl(76, 'pc', 0, 0, 0)))"),
      "000\n10\n");
  const ImportPatch noRights("AdjustTokenPrivileges", Refuse);
  EXPECT_EQ(host.Transcript("IntControl(67, 0, 0, 0, 0)"), "error 1388");
  EXPECT_STREQ(journal, "exit 4;exit 2;exit 9;2031-5;2031-5;pc5;");
}

BOOL WINAPI NotePower(BOOL suspend, BOOL force) {
  Note(Format("power %d %d", suspend, force));
  return TRUE;
}

BOOL WINAPI NoteParameter(UINT action, UINT number, void*, UINT) {
  Note(Format("parameter %X %u", action, number));
  return TRUE;
}

TEST_F(Services, PowerAndScreenSaverRequestsReachWindows) {
  const ImportPatch power("SetSystemPowerState", NotePower), parameter("SystemParametersInfoA", NoteParameter);
  EXPECT_EQ(
      host.Transcript("Echo(IntControl(69, 1, 0, 0, 0) : IntControl(57, 1, 0, 0, 0) : IntControl(57, 2, 0, 0, 0))"),
      "110\n");
  EXPECT_STREQ(journal, "power 1 0;parameter 61 1;");
}

TEST_F(Services, IntControlShowsItsBoxesInTurn) {
  std::string shown;
  for (const auto& box : host.Run("IntControl(1, 'A', 'first', 'B', 'second')\nIntControl(13, 1, 2, 3, 4)").boxes) {
    shown += box.caption + ": " + box.text + "\n";
  }
  EXPECT_EQ(shown, "A: first\nB: second\nORN Script Processor DLL: ORN Version: 1.0.0\n");
}

void WINAPI NoteDebugText(const char* text) { Note(text); }

TEST_F(Services, LinesAreEchoedToTheDebuggerOutsideLogMode) {
  const ImportPatch debugger("OutputDebugStringA", NoteDebugText);
  host.Transcript(
      "IntControl(38, 0, '', 0, 0)\nIntControl(7, 1, 0, 0, 0)\n; a comment\nx = 1\nIntControl(7, 0, 0, 0, 0)");
  host.Transcript("x = 2\nIntControl(38, 1, '', 0, 0)\nIntControl(7, 1, 0, 0, 0)\nx = 3");
  EXPECT_STREQ(journal, ">>>>>x = 1<<<<<\r\n;>>>>>IntControl(7, 0, 0, 0, 0)<<<<<\r\n;");
}

TEST_F(Services, RegistryValuesOfTheWrongSizeAreReadSafely) {
  const auto write = [](const wchar_t* name, DWORD type, std::string_view bytes) {
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Odd", name, type, bytes.data(), bytes.size());
  };
  write(L"short", REG_DWORD, "\1\1");
  write(L"empty", REG_DWORD, "");
  write(L"big", REG_DWORD_BIG_ENDIAN, {"\0\0\1\2", 4});
  write(L"open", REG_MULTI_SZ, {"a\0\0\0b\0c", 7});
  EXPECT_EQ(host.Transcript(R"(k = RegOpenKey(@REGCURRENT, 'Odd')
      Echo(RegQueryDword(k, '[short]') : '|' : RegQueryDword(k, '[empty]') : '|' : RegQueryValue(k, '[big]'))
      Echo(RegQueryMulSz(k, '[open]', ',')))"),
            "257||258\na,b\n");
}

TEST_F(Services, CertificateIsFoundByItsOrdinaryThumbprint) {
  BYTE encoded[64];
  CERT_NAME_BLOB subject{sizeof encoded, encoded};
  ASSERT_TRUE(
      CertStrToNameA(X509_ASN_ENCODING, "CN=Test", CERT_X500_NAME_STR, nullptr, encoded, &subject.cbData, nullptr));
  const Owned<PCCERT_CONTEXT, CertFreeCertificateContext> certificate(
      CertCreateSelfSignCertificate(0, &subject, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(certificate);
  // A hash whose every byte has a leading zero.
  std::string hash(20, '\5');
  const CRYPT_DATA_BLOB blob{20, reinterpret_cast<BYTE*>(hash.data())};
  CertSetCertificateContextProperty(certificate.Get(), CERT_SHA1_HASH_PROP_ID, 0, &blob);
  const HCERTSTORE store = CertOpenSystemStoreW(0, L"My");
  CertAddCertificateContextToStore(store, certificate.Get(), CERT_STORE_ADD_ALWAYS, nullptr);
  CertCloseStore(store, 0);

  const auto rename = [&](const std::string& thumbprint) {
    return host.Transcript("Echo(IntControl(93, 2, '" + thumbprint + "', 'Name', 0))");
  };
  EXPECT_EQ(rename(BytesToHex(hash)), "1\n");
  EXPECT_EQ(rename(std::string(20, '5')), "1\n");
  EXPECT_EQ(rename("55"), "error 1825");
}

// A fortieth of a second of silence.
std::string SilentWave() {
  const std::string header =
      *HexToBytes("52494646EC00000057415645666D74201000000001000100401F0000401F00000100080064617461C8000000");
  return header + std::string(200, '\x80');
}

TEST_F(Services, MediaPlaysToItsEnd) {
  WriteTestFile("tone.wav", SilentWave());
  host.ShowDialogs();
  EXPECT_EQ(host.Transcript(R"(Echo(PlayWaveForm('tone.wav', 0))
                               PlayMedia('open tone.wav alias tone')
                               PlayMedia('play tone notify')
                               Echo(PlayMedia('status tone position') : ' ' : PlayMedia('close tone'))
                               SoundVolume(40)
                               Echo(SoundVolume(-1))
                               ErrorMode(@OFF)
                               SoundVolume(101)
                               Echo(LastError()))"),
            "1\n25 \n40\n1736\n");
}

DWORD WINAPI RefusePlay(const char* command, char*, UINT, HWND) {
  const std::string_view text = command;
  Note(std::string(text.substr(0, text.find(' '))) + (text.find("\"SEQUENCER!") != text.npos ? " quoted" : ""));
  return text.starts_with("PLAY") ? MCIERR_HARDWARE : 0;
}

TEST_F(Services, FailedMidiIsClosedAndNotWaitedFor) {
  WriteTestFile("a tune.mid", "MThd");
  const ImportPatch mci("mciSendStringA", RefusePlay);
  EXPECT_NE(host.Run("PlayMidi('a tune.mid', 0)").error, 0);
  EXPECT_EQ(host.Transcript("ErrorMode(@OFF)\nEcho(PlayMidi('a tune.mid', 0))"), "1\n");
  EXPECT_STREQ(journal, "OPEN quoted;PLAY;CLOSE;OPEN quoted;PLAY;CLOSE;");
}

}  // namespace
