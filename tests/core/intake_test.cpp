#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/text.h"
#include "orn/encoded_script.h"
#include "support/sandbox.h"
#include "support/test_host.h"

using namespace std::string_literals;

namespace {

std::string Repeated(std::string_view text, int count) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

std::string Utf16(std::wstring_view text, bool bigEndian) {
  std::string bytes;
  for (const wchar_t c : L"\xFEFF" + std::wstring(text)) {
    bytes += static_cast<char>(bigEndian ? c >> 8 : c);
    bytes += static_cast<char>(bigEndian ? c : c >> 8);
  }
  return bytes;
}

TEST(Intake, TakesUtf16InBothByteOrders) {
  TestHost host;
  for (const bool bigEndian : {false, true}) {
    WriteTestFile("wide.qxt", Utf16(L"Return '\u00e9'", bigEndian));
    EXPECT_EQ(host.Transcript(Utf16(L"x = 1\r\nEcho(Call('wide.qxt', ''))", bigEndian)), "\xC3\xA9\n");
  }
  EXPECT_FALSE(host.Run("\xFF\xFE").started);
}

TEST(Intake, OddTextsEndInANumberedErrorOrRun) {
  const std::string longest = "Echo(1)" + std::string(2041, ' ');
  const std::pair<std::string, std::string> cases[] = {
      {longest + "\r\nEcho(2)\rEcho(3)\x1A" + "Echo(4)", "1\n2\n3\n4\n"},
      {longest + ";\n", "error 3722"},
      {";" + longest + "\nEcho(2)", "2\n"},
      {"Echo(1)\0Echo(2)"s, "1\n"},
      {"x = '" + std::string(1500, 'x') + "'\ny = '%x%%x%'", "error 3101"},
      {"\x9F\x7F\x7F\x7F\x7F", "error 3054"},
      {"Echo(" + Repeated("(", 1000) + "1" + Repeated(")", 1001), "1\n"},
      {"#DefineFunction F()\nReturn " + Repeated("-", 2000) + "F()\n#EndFunction\nF()", "error 3353"},
      {"#DefineFunction G()\nReturn " + Repeated("Abs(", 500) + "G()\n#EndFunction\nG()", "error 3353"},
      {Repeated("If 1\n", 100) + "Echo(1)\nIf 1", "1\nerror 3353"},
  };
  TestHost host;
  for (const auto& [script, expected] : cases) EXPECT_EQ(host.Transcript(script), expected) << script.substr(0, 40);
}

TEST(Intake, IncludesNestSixteenDeep) {
  for (int i = 1; i < 16; ++i) WriteTestFile(IntToText(i), "#include " + IntToText(i + 1) + "\r\n");
  WriteTestFile("16", "Echo(16)");
  TestHost host;
  EXPECT_EQ(host.Transcript("#include 2"), "16\n");
  EXPECT_EQ(host.Run("#include 1").boxes.at(0).text, "#include files too deeply nested (> 16 levels)");
}

TEST(Intake, WithoutExpansionAnIncludeIsACall) {
  WriteTestFile("part.qxt", "#DefineFunction Empty()\n#EndFunction");
  TestHost host;
  host.engine->Service(ORN_SERVICE_SET_INCLUDE_OPTIONS, nullptr, nullptr, 2);
  EXPECT_EQ(host.Transcript("name = 'part'\n#include '%name%.qxt'\nEcho(Empty() : param0)"), "00\n");
}

// Without the markers that expansion adds, the line that held the header is still none of the script's.
TEST(Intake, WithoutExpansionAnEncodedScriptKeepsItsLineNumbers) {
  std::string body = "Echo(1)\nx = 1 / 0\n";
  const std::string header =
      Format(ORN_ENCODED_HEADER_FORMAT, ORN_FORM_CHECKED, OrnCheckValue(body.data(), body.size()));
  OrnTransformBody(body.data(), body.size(), "", 0, 1);
  WriteTestFile("coded.qxc", header + body);
  TestHost host;
  host.engine->Service(ORN_SERVICE_SET_INCLUDE_OPTIONS, nullptr, nullptr, 0);
  const RunResult run = host.Run("Call('coded.qxc', '')");
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].line, 2);
}

TEST(Messages, ComeFromALanguageFileAndAreNeverAFormat) {
  TestHost host;
  const auto reload = [&] { LoadMyString(host.Bds(), nullptr, 0, nullptr, 0); };
  WriteTestFile("RODURORA", "[MAIN]\r\nX9503=%s%n~Nummer|%d\r\nX99=no\r\n");
  reload();
  EXPECT_EQ(host.Transcript("IntControl(73, 1, 0, 0, 0)\nAbs('x')\n:qxerrorhandler\nEcho(qxerroradditionalinfo)"),
            "%s%n\nNummer\t1\n");
  char text[64];
  LoadMyString(host.Bds(), GetModuleHandleA("ornengine.dll"), 3053, text, sizeof text);
  EXPECT_STREQ(text, "Character string too long (>2048 chars?\?)");
  DeleteFileA("RODURORA");
  reload();
}

TEST(NumberTexts, FollowTheDecimalsSetting) {
  const std::tuple<double, int, const char*> cases[] = {
      {100, -1, "100.0"},   {-0.5, -1, "-0.5"},       {0.999999999, -1, "1.0"},   {0.125, 2, "0.13"},
      {1.005, 2, "1.00"},   {0.004, 2, "0.00"},       {0.006, 2, "0.01"},         {0, 3, "0.000"},
      {2.5, 0, "3"},        {3e9, 0, "3.e+009"},      {9.996e10, 2, "1.00e+011"}, {1500, -3, "1.500000e+003"},
      {1e20, -2, "1e+020"}, {123456.7, -2, "123457"}, {100000, -2, "100000"},     {0.00001234, -2, "1.234e-005"},
      {0, -2, "0"},
  };
  for (const auto& [value, decimals, text] : cases) EXPECT_EQ(FloatToText(value, decimals), text);
  EXPECT_EQ(TextToFloat("1e-999"), 0);
  EXPECT_EQ(TextToFloat("."), std::nullopt);
}

}  // namespace
