#include "fuzz/generators.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/text.h"
#include "console.h"
#include "fuzz/builtins.h"
#include "orn/encoded_script.h"

namespace fs = std::filesystem;

namespace {

// ---- The corpus ----

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#'; }

// Words, numbers, quoted texts, operators, blanks and line ends; joined again they give the text back.
std::vector<std::string> Tokenize(const std::string& text) {
  std::vector<std::string> tokens;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    size_t end = at + 1;
    if (IsWordChar(c) || c == '.') {
      while (end < text.size() && (IsWordChar(text[end]) || text[end] == '.')) ++end;
    } else if (c == '"' || c == '\'' || c == '`') {
      end = text.find_first_of(std::string{c, '\n'}, at + 1);
      end = end == text.npos ? text.size() : end + (text[end] == c);
    } else if (c == ' ' || c == '\t') {
      while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
    } else if (end < text.size() && std::string_view("=<>&|*:!").find(text[end]) != std::string_view::npos &&
               std::string_view("=<>&|*:!").find(c) != std::string_view::npos) {
      ++end;
    }
    tokens.push_back(text.substr(at, end - at));
    at = end;
  }
  return tokens;
}

// A text of the corpus could name a place outside the case's folder; such texts are left out of the token list.
bool NamesPlaceOutside(const std::string& token) {
  return token.find(":\\") != token.npos || token.find("..") != token.npos || token.find("\\\\") != token.npos ||
         token.find(":/") != token.npos;
}

// ---- Values that are likely to find faults ----

const std::vector<std::string> kNumbers = {
    "0",
    "-1",
    "1",
    "2",
    "7",
    "255",
    "256",
    "-256",
    "1000",
    "65535",
    "65536",
    "-65536",
    "2147483647",
    "-2147483648",
    "2147483648",
    "4294967295",
    "4294967296",
    "9223372036854775807",
    "-9223372036854775807",
    "99999999999999999999999",
    "1.5",
    "-0.5",
    "0.0",
    "1e300",
    "-1e300",
    "1e-300",
    "1.7976931348623157e308",
    "4.9e-324",
    "@TRUE",
    "@FALSE",
    "0x7FFFFFFF",
};

const std::vector<std::string> kTexts = {
    R"("")",
    R"(" ")",
    R"("a")",
    R"("abc")",
    R"("0")",
    R"("-1")",
    R"("1e999")",
    R"("%%")",
    R"("%r%")",
    R"("|")",
    R"(",")",
    R"("""")",
    "@TAB",
    "@CRLF",
    "@CR",
    R"(StrFill("x", 70000))",
    R"(StrFill("ab", 300))",
    R"(StrFill("n", 260) : ".txt")",
    R"("*")",
    R"("*.*")",
    R"("?")",
    R"("nonexistent.txt")",
    R"("sub\x.txt")",
    R"("sub\")",
    R"("sub")",
    R"("data.txt")",
    R"("input.csv")",
    R"("icon.ico")",
    R"("prog.exe")",
    R"("CON")",
    R"("NUL")",
    R"("a:b")",
    R"("x.")",
    R"("x ")",
    R"("ä€")",
    R"("1|2|3")",
    R"("a,b,""c"",d")",
    R"(ChrHexToUnicode("4100D800"))",
    R"(ChrHexToUnicode("00DC4100"))",
    R"(Num2Char(255))",
    R"("Software\OrnFuzz")",
    R"("2024:02:29:12:00:00")",
    R"("9999:99:99:99:99:99")",
    R"("{F1}^+!a")",
};

const std::vector<std::string> kArrays = {"arr1", "arr2", "arr3"};
const std::vector<std::string> kOthers = {"buf", "r", "arr1[0]", "arr2[1, 1]", "arr1[99]"};
// Numbers that are handles of what the prelude opened, and keys that always exist.
const std::vector<std::string> kHandles = {"buf", "big", "empty", "fh", "fw", "@REGCURRENT", "@REGMACHINE"};

// Operators, brackets, quotes, substitutions and structure words.
const std::vector<std::string> kSyntax = {
    "(",
    ")",
    "[",
    "]",
    ",",
    "\"",
    "'",
    "`",
    "%",
    "%x%",
    "%%",
    "::",
    ":",
    "**",
    "<<",
    ">>",
    "==",
    "!=",
    "<>",
    "!",
    "~",
    "&&",
    "||",
    "&",
    "|",
    "^",
    "*",
    "/",
    "mod",
    "-",
    "+",
    "=",
    "If",
    "Then",
    "Else",
    "ElseIf",
    "EndIf",
    "While",
    "EndWhile",
    "For",
    "To",
    "Next",
    "ForEach",
    "In",
    "Select",
    "Case",
    "EndSelect",
    "Switch",
    "EndSwitch",
    "Break",
    "Continue",
    "Gosub",
    "Goto",
    "Return",
    "Exit",
    "#DefineFunction",
    "#EndFunction",
    "#DefineSubroutine",
    "#EndSubroutine",
    "Drop",
    "Execute",
    "IsDefined",
    "VarType",
    "PtrGlobal",
    "&x",
    "*x",
    ":label",
    "; ",
    "\r",
    "\n",
    "#include",
};

const std::vector<std::string> kStructureLines = {
    "EndIf",
    "EndWhile",
    "Next",
    "EndSelect",
    "EndSwitch",
    "Break",
    "Continue",
    "Return",
    "Return 1",
    "#EndFunction",
    "#EndSubroutine",
    "Else",
    "Case 1",
    "If 1",
    "While 0",
    "For i = 1 To 3",
    "Switch 1",
    "Select 2",
    "ForEach x In arr",
    "Gosub nowhere",
    "Goto nowhere",
    ":nowhere",
    "#DefineFunction f(a, b)",
    "#DefineFunction g()\nReturn g()\n#EndFunction\ng()",
    "Execute x = 1",
    "Drop(x)",
    "Exit",
};

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Each line becomes a run of its own, so that an error ends only its line.
std::string EachLineARun(const std::string& script) {
  std::string out;
  for (size_t at = 0; at < script.size();) {
    const size_t end = std::min(script.find('\n', at), script.size());
    out.append(script, at, end - at).append("  ; expect error: any\n");
    at = end + 1;
  }
  return out;
}

// ---- Scripts ----

// The token range of the line that holds token `at`.
std::pair<size_t, size_t> LineAround(const std::vector<std::string>& tokens, size_t at) {
  size_t from = at, to = at;
  while (from > 0 && tokens[from - 1] != "\n") --from;
  while (to < tokens.size() && tokens[to] != "\n") ++to;
  return {from, std::min(to + 1, tokens.size())};
}

void MutateTokens(Random& random, const Corpus& corpus, std::vector<std::string>& tokens) {
  if (tokens.empty()) tokens.push_back("x");
  const size_t at = random.Below(tokens.size());
  std::string& token = tokens[at];
  size_t change = random.Below(18);
  // A text that names a place outside the case's folder is only ever removed or replaced whole, so that no mutation
  // turns it into a wildcard or another place there.
  if (NamesPlaceOutside(token) && (change == 9 || change == 14 || change == 16)) change = 2;
  switch (change) {
    case 0:
      token = random.Pick(corpus.Tokens());
      break;
    case 1:
      token = random.Pick(kSyntax);
      break;
    case 2:
      tokens.erase(tokens.begin() + at);
      break;
    case 3:
      tokens.insert(tokens.begin() + at, token);
      break;
    case 4:
      std::swap(token, tokens[random.Below(tokens.size())]);
      break;
    case 5:
      tokens.insert(tokens.begin() + at, random.Pick(kSyntax));
      break;
    case 6: {
      const auto [from, to] = LineAround(tokens, at);
      tokens.erase(tokens.begin() + from, tokens.begin() + to);
      break;
    }
    case 7: {
      const auto [from, to] = LineAround(tokens, at);
      const std::vector<std::string> line(tokens.begin() + from, tokens.begin() + to);
      tokens.insert(tokens.begin() + from, line.begin(), line.end());
      break;
    }
    case 8:
      tokens.insert(tokens.begin() + LineAround(tokens, at).first, {random.Pick(kStructureLines), "\n"});
      break;
    case 9:
      token = random.OneIn(2) ? Repeat(token, random.Between(100, 5000))
                              : '"' + std::string(random.Between(300, 70000), 'q') + '"';
      break;
    case 10:
      token += std::string(random.Between(1, 2000), '\n');
      break;
    case 11:
      token = random.Pick(kNumbers);
      break;
    case 12: {
      const size_t depth = random.Between(50, 5000);
      token = std::string(depth, '(') + token + std::string(random.OneIn(4) ? depth - 1 : depth, ')');
      break;
    }
    case 13: {
      const size_t depth = random.Between(20, 2000);
      const std::string& opener = random.Pick({std::string("If 1\n"), std::string("While 1\n"),
                                               std::string("Switch 1\nCase 1\n"), std::string("For i = 1 To 1\n")});
      token = Repeat(opener, depth) + token;
      break;
    }
    case 14:
      if (IsWordChar(token[0]))
        token = '%' + token + '%';
      else
        token += '%';
      break;
    case 15:
      tokens.resize(at);
      break;
    case 16:
      token.insert(random.Below(token.size() + 1), 1, static_cast<char>(random.Between(1, 255)));
      break;
    default:
      token = random.Pick(kTexts);
      break;
  }
}

// ---- Boundary arguments ----

// Lengths at which the buffers of the engine and of Windows end: bytes, 16-bit units, 64 KB.
const std::vector<size_t> kLongLengths = {255, 256, 2048, 32767, 32768, 40000, 65534, 65535, 70000};

// A long text of one of those lengths, or one more or less, in a form that the script makes at run time.
std::string LongText(Random& random) {
  const size_t length = random.Pick(kLongLengths) + random.Below(3) - 1;
  return "StrFill(\"" + random.Pick({std::string("x"), std::string("~"), std::string("a ")}) + "\", " +
         std::to_string(length) + ")";
}

std::string Argument(Random& random, char kind) {
  if (random.OneIn(8)) kind = "iftrx"[random.Below(5)];
  switch (kind) {
    case 'i':
      return random.OneIn(4) ? random.Pick(kHandles) : random.Pick(kNumbers);
    case 'f':
      return random.Pick(kNumbers);
    case 'r':
      return random.Pick(kArrays);
    case 'x': {
      const std::vector<std::string>* pools[] = {&kNumbers, &kTexts, &kArrays, &kOthers};
      return random.Pick(*pools[random.Below(4)]);
    }
    default:
      return random.OneIn(4) ? LongText(random) : random.Pick(kTexts);
  }
}

// A call with boundary arguments; `first`, unless empty, stands for the first one.
std::string Call(Random& random, const BuiltinFunction& function, const std::string& first = {}) {
  std::string letters = function.arguments;
  const size_t bar = letters.find('|');
  size_t required = bar == letters.npos ? letters.size() : bar;
  letters.erase(std::remove(letters.begin(), letters.end(), '|'), letters.end());
  size_t count = random.Between(required, letters.size());
  if (random.OneIn(12)) count = count > 0 && random.OneIn(2) ? count - 1 : count + 1;

  std::string call = function.name + "(";
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) call += ", ";
    if (i == 0 && !first.empty()) {
      call += first;
    } else if (function.name == "intcontrol" && i == 0) {
      call += std::to_string(random.Pick(AllowedIntControls()));
    } else {
      call += Argument(random, i < letters.size() ? letters[i] : 'x');
    }
  }
  return call + ")";
}

// Values that the calls can use, and the files that they can find.
constexpr char kPrelude[] =
    "ErrorMode(@OFF)\n"
    "arr1 = ArrDimension(3)\narr1[0] = 1\narr1[1] = \"two\"\narr1[2] = 3.5\n"
    "arr2 = ArrDimension(2, 2)\narr2[0, 0] = \"a\"\narr2[1, 1] = 2\n"
    "arr3 = ArrDimension(1, 1, 1, 1, 1)\n"
    "buf = BinaryAlloc(64)\nBinaryPokeStr(buf, 0, \"hello\")\n"
    "big = BinaryAlloc(100000)\nBinaryPokeStr(big, 99990, \"end\")\n"
    "fh = FileOpen(\"data.txt\", \"READ\")\nfw = FileOpen(\"out.txt\", \"WRITE\")\n"
    "r = 0\nempty = BinaryAlloc(0)\n";

// ---- Input files ----

constexpr char kMenuSeed[] =
    "' initial code\r\n"
    "    greeting = 'hello'\r\n"
    "&File ; Work with files\r\n"
    " &Open\\^k ; Open one\r\n"
    "    Echo(greeting : param0)\r\n"
    "' a comment\r\n"
    " @Secret\\{F5}\r\n"
    "\tEcho('secret')\r\n"
    " _Mo&re\r\n"
    "  Plus\\!+{NUMPAD+};^\r\n"
    "; the next line\r\n"
    "    Echo('plus')\r\n"
    "  |Column\\+{F12} ; status\r\n"
    "    x = 1\r\n"
    "&Edit\r\n"
    " Copy\\^c\r\n"
    "    Echo('copy')\r\n"
    "#include \"more.mnu\"\r\n"
    "&Quit\\^5\r\n";

const std::vector<std::string> kDialogControls = {
    R"(8,8,80,16,EDITBOX,"edit",edit,"unused",DEFAULT,1,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(8,32,80,16,VARYTEXT,"vary",vary,"say ""hi""",DEFAULT,2,512,"Arial|8192|70|34","9|8|7",DEFAULT)",
    R"(8,48,80,16,RADIOBUTTON,"r1",radio,"One",1,3,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(8,80,80,16,CHECKBOX,"c1",bits,"One",1,4,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(8,112,80,16,SPINNER,"spin",spin,"4",DEFAULT,5,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(100,8,120,80,CALENDAR,"date",date,DEFAULT,DEFAULT,6,0,DEFAULT)",
    R"(100,96,80,48,ITEMBOX,"list",list,"a",DEFAULT,7,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(200,96,80,48,DROPLISTBOX,"drop",choice,"not",DEFAULT,8,4,DEFAULT,DEFAULT,DEFAULT)",
    R"(8,160,40,16,PUSHBUTTON,"ok",DEFAULT,"&Ok",1,9,32,DEFAULT,DEFAULT,DEFAULT)",
    R"(60,160,40,16,PICTUREBUTTON,"pic",DEFAULT,"Pic",2,10,0,DEFAULT,DEFAULT,"icon.ico")",
    R"(8,180,200,16,STATICTEXT,"st",DEFAULT,"Static",DEFAULT,11,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(8,190,200,16,MULTILINEBOX,"ml",ml,"",DEFAULT,12,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(8,200,200,16,GROUPBOX,"gb",DEFAULT,"Group",DEFAULT,13,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(8,210,200,16,FILELISTBOX,"fl",fl,"*.*",DEFAULT,14,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(8,220,200,16,REPORTVIEW,"rv",rv,"",DEFAULT,15,0,DEFAULT,DEFAULT,DEFAULT)",
    R"(8,230,200,16,PICTURE,"pc",DEFAULT,"",DEFAULT,16,0,DEFAULT,DEFAULT,"icon.ico")",
    R"(8,240,200,16,COMBOBOX,"cb",cb,"x",DEFAULT,17,0,DEFAULT,DEFAULT,DEFAULT)",
};

const std::vector<std::string> kFields = {
    "DEFAULT",
    "0",
    "-1",
    "-32768",
    "32767",
    "65536",
    "2147483648",
    "99999999999",
    "1.5",
    "\"\"",
    "\"x\"",
    "EDITBOX",
    "NOSUCH",
    "\"a|b|c\"",
    "\"Arial|-1|9999|0\"",
    "\"999|999|999\"",
    "\"255|0\"",
    "edit",
    "1e300",
    "\"" + std::string(3000, 'w') + "\"",
    "(",
    "\"",
    "arr1",
    "%edit%",
};

std::string MutateFields(Random& random, const std::string& line) {
  std::vector<std::string> fields;
  for (size_t at = 0;;) {
    const size_t comma = line.find(',', at);
    fields.push_back(line.substr(at, comma - at));
    if (comma == line.npos) break;
    at = comma + 1;
  }
  for (size_t changes = random.Between(1, 3); changes > 0; --changes) {
    const size_t at = random.Below(fields.size());
    switch (random.Below(5)) {
      case 0:
        fields.erase(fields.begin() + at);
        break;
      case 1:
        fields.insert(fields.begin() + at, random.Pick(kFields));
        break;
      default:
        fields[at] = random.Pick(kFields);
        break;
    }
  }
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
  return out;
}

// A definition ends at once: its procedure returns 1 for the first event, after working the controls.
std::string DialogCase(Random& random) {
  std::string script = "ErrorMode(@OFF)\n#DefineSubroutine Proc(h, event, name, reserved, data)\n";
  const char* controlCalls[] = {"dialogcontrolget", "dialogcontrolset", "dialogcontrolstate", "dialogprocoptions"};
  for (size_t calls = random.Below(8); calls > 0; --calls) {
    const std::string name = random.Pick(controlCalls);
    const auto& all = AllFunctions();
    const auto row = std::ranges::find(all, name, &BuiltinFunction::name);
    script += "  " + Call(random, *row, random.OneIn(4) ? "0" : "h") + "\n";
  }
  script += random.OneIn(6) ? "  Return -1\n" : "  Return 1\n";
  script += "#EndSubroutine\n";

  std::vector<std::string> controls;
  for (size_t count = random.Between(1, 6); count > 0; --count) controls.push_back(random.Pick(kDialogControls));
  for (size_t changes = random.Below(4); changes > 0; --changes) {
    std::string& control = controls[random.Below(controls.size())];
    control = MutateFields(random, control);
  }
  const std::string numbers[] = {std::to_string(controls.size()),    "0", "-1", "9999", "x",
                                 std::to_string(controls.size() + 1)};
  script += "edit = \"old\"\nradio = 2\nbits = 1\nspin = \"-5|10\"\ndate = \"2024:02:29:12:00:00\"\n";
  script += "list = \"z\" : @TAB : \"a\"\ncb = \"x\"\nml = \"a\" : @CRLF : \"b\"\nfl = \"*.*\"\n";
  script += "rv = ArrDimension(2, 2)\nrv[0,0] = \"h\"\n";
  script += std::string("DFormat = ") + (random.OneIn(10) ? "\"KTRDLGED, 1.0\"" : "\"KTRDLGED, 6.2\"") + "\n";
  script += "DCaption = \"Fuzz\"\nDWidth = " + random.Pick(kNumbers) + "\nDHeight = 200\nDProcedure = \"Proc\"\n";
  script += "DNumControls = " + (random.OneIn(5) ? random.Pick(numbers) : numbers[0]) + "\n";
  for (size_t i = 0; i < controls.size(); ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "D%03zu", i + 1);
    script += std::string(name) + " = `" + controls[i] + "`\n";
  }
  script += "r = Dialog(\"D\")\n";
  return script;
}

constexpr char kCsvSeed[] =
    "name,count,note\r\n"
    "apple,1,\"red, round\"\r\n"
    "\"pear\",22,\"says \"\"hi\"\"\"\r\n"
    ",,\r\n"
    "plum,3,last\r\n";

const std::vector<std::string> kCsvPieces = {
    ",",
    "\"",
    "\"\"",
    "\r\n",
    "\n",
    "\r",
    "\t",
    std::string(1, '\0'),
    std::string(5000, 'c'),
    "\xEF\xBB\xBF",
    "\xFF\xFE",
    ";",
    " ",
    "\x1A",
    std::string(300, ','),
};

std::string CsvCase(Random& random) {
  std::string csv = kCsvSeed;
  for (size_t changes = random.Between(0, 8); changes > 0; --changes) {
    csv.insert(random.Below(csv.size() + 1), random.Pick(kCsvPieces));
  }
  if (random.OneIn(4)) csv = Mutate(random, csv, static_cast<int>(random.Between(1, 10)));
  if (random.OneIn(8)) csv.resize(random.Below(csv.size() + 1));
  WriteFileBytes(L"input.csv", csv);
  WriteFileBytes(L"data.txt", csv);

  const char* flags[] = {"0", "1", "2", "3", "-1", "255", "65536"};
  const char* delimiters[] = {"\",\"", "\"\"", "@TAB", "\";\"", "\"\"\"\"", "\"ab\"", "\" \""};
  std::string script = "ErrorMode(@OFF)\n";
  script += std::string("a = ArrayFileGetCsv(\"input.csv\", ") + random.Pick(flags) + ", " + random.Pick(delimiters) +
            (random.OneIn(3) ? std::string(", ") + random.Pick(flags) + ", " + random.Pick(flags) : "") + ")\n";
  script += "n = ArrInfo(a, 1)\nm = ArrInfo(a, 2)\n";
  script += std::string("ArrayFilePutCsv(\"out.csv\", a, ") + random.Pick(delimiters) + ", " + random.Pick(flags) +
            ", " + random.Pick(flags) + ")\n";
  script += "b = ArrayFileGetCsv(\"out.csv\", 0)\n";
  script += std::string("l = ArrayFileGet(\"data.txt\"") +
            (random.OneIn(2) ? std::string(", ") + random.Pick(delimiters) : "") + ")\n";
  script += "ArrayFilePut(\"out.txt\", l)\n";
  script += "t = FileGet(\"input.csv\")\n";
  script += std::string("c = ItemCountCsv(t, ") + random.Pick(flags) + ", " + random.Pick(delimiters) + ")\n";
  script += std::string("e = ItemExtractCsv(") + random.Pick(kNumbers) + ", t, " + random.Pick(flags) + ", " +
            random.Pick(delimiters) + ")\n";
  script += "s = Arrayize(t, @LF)\nArraySort(s)\nx = ArrayToStr(s)\n";
  return EachLineARun(script);
}

// An icon file of one image with the given side and image bytes.
std::string IconFile(int side, const std::string& image) {
  std::string file = {0, 0, 1, 0, 1, 0, static_cast<char>(side), static_cast<char>(side), 0, 0, 1, 0, 32, 0};
  const uint32_t size = static_cast<uint32_t>(image.size()), offset = 22;
  file.append(reinterpret_cast<const char*>(&size), 4);
  file.append(reinterpret_cast<const char*>(&offset), 4);
  return file + image;
}

std::string IconsCase(Random& random, const fs::path& seeds) {
  std::string program = ReadFileBytes((seeds / "icon_program.exe").wstring()).value_or("MZ");
  const int changes = static_cast<int>(random.Between(0, 12));
  if (random.OneIn(2) && program.size() > 4096) {
    // The headers and tables are near the start.
    program = Mutate(random, program.substr(0, 4096), changes) + program.substr(4096);
  } else {
    program = Mutate(random, program, changes);
  }
  if (random.OneIn(8)) program.resize(random.Below(program.size() + 1));
  WriteFileBytes(L"prog.exe", program);
  std::string icon =
      IconFile(static_cast<int>(random.Pick({16, 32, 48, 0, 255})), std::string(random.Between(0, 200), 'i'));
  WriteFileBytes(L"icon.ico", random.OneIn(2) ? Mutate(random, icon, static_cast<int>(random.Between(1, 6))) : icon);

  const char* calls[] = {
      "IconInfo(\"prog.exe\", %n)",
      "IconInfo(\"icon.ico\", %n)",
      "IconExtract(\"prog.exe\", \"out.ico\", %n)",
      "IconReplace(\"prog.exe\", \"icon.ico\")",
      "IconReplace(\"prog.exe\", \"icon.ico\", %n, %n)",
      "IconReplace(\"prog.exe\", \"out.ico\")",
      "FileVerInfo(\"prog.exe\", \"\", \"FileVersion\")",
      "FileVerInfo(\"prog.exe\", \"040904E4\", \"ProductName\")",
      "FileVerInfo(\"prog.exe\", %t, %t)",
      "ExeTypeInfo(\"prog.exe\")",
      "IconExtract(\"icon.ico\", \"copy.ico\", %n)",
      "FileDigest(\"prog.exe\", \"MD5\", 0)",
  };
  std::string script = "ErrorMode(@OFF)\n";
  for (size_t count = random.Between(2, 8); count > 0; --count) {
    std::string call = random.Pick(calls);
    for (size_t at; (at = call.find('%')) != call.npos;) {
      call.replace(at, 2, call[at + 1] == 'n' ? random.Pick(kNumbers) : random.Pick(kTexts));
    }
    script += "r = " + call + "\n";
  }
  return EachLineARun(script);
}

// The script in a file of another form, which a call reads: UTF-16 in either order, or encoded in one of the three
// forms, sometimes damaged after encoding.
std::string ScriptFile(Random& random, const std::string& script) {
  std::string bytes;
  const size_t form = random.Below(5);
  if (form < 2) {
    const std::wstring wide = ToWide(script);
    bytes = form == 0 ? "\xFF\xFE" : "\xFE\xFF";
    for (const wchar_t c : wide) {
      const char low = static_cast<char>(c), high = static_cast<char>(c >> 8);
      bytes += form == 0 ? std::string{low, high} : std::string{high, low};
    }
  } else {
    const char kind = static_cast<char>(ORN_FORM_CHECKED + form - 2);
    std::string body = script;
    std::replace(body.begin(), body.end(), '\0', ' ');
    const uint32_t check = OrnCheckValue(body.data(), body.size());
    const std::string code = kind == ORN_FORM_PROTECTED ? "secret" : "";
    OrnTransformBody(body.data(), body.size(), code.data(), code.size(), 1);
    bytes = kind == ORN_FORM_UNCHECKED ? std::string(1, kind) + body
                                       : Format(ORN_ENCODED_HEADER_FORMAT, kind, check) + body;
  }
  if (random.OneIn(3)) bytes = Mutate(random, bytes, static_cast<int>(random.Between(1, 8)));
  WriteFileBytes(L"called.qxt", bytes);
  return "Call(\"called.qxt\", \"a b\")\n";
}

}  // namespace

// ---- Public ----

Corpus::Corpus(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const char* part : {"tests", "examples"}) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder / part, error); it != fs::recursive_directory_iterator();
         ++it) {
      if (it->path().extension() == ".qxt") files.push_back(fs::relative(it->path(), folder));
    }
  }
  std::ranges::sort(files);
  std::set<std::string> tokens;
  for (const fs::path& file : files) {
    std::string text = ReadFileBytes((folder / file).wstring()).value_or("");
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    for (const std::string& token : Tokenize(text)) {
      if (token.size() < 200 && token != "\n" && token[0] != ' ' && !NamesPlaceOutside(token)) tokens.insert(token);
    }
    scripts_.push_back(std::move(text));
  }
  tokens_.assign(tokens.begin(), tokens.end());
  if (scripts_.empty()) scripts_.push_back("x = 1\n");
  if (tokens_.empty()) tokens_.push_back("x");
}

const char* KindName(CaseKind kind) {
  constexpr const char* kNames[] = {"script", "builtins", "menu", "dialog", "csv", "icons"};
  return kNames[static_cast<int>(kind)];
}

std::string Mutate(Random& random, std::string bytes, int changes) {
  for (; changes > 0 && !bytes.empty(); --changes) {
    const size_t at = random.Below(bytes.size());
    switch (random.Below(6)) {
      case 0:
        bytes[at] = static_cast<char>(random.Next());
        break;
      case 1:
        bytes[at] ^= static_cast<char>(1 << random.Below(8));
        break;
      case 2:
        bytes.erase(at, random.Between(1, 16));
        break;
      case 3:
        bytes.insert(at, random.Between(1, 64), static_cast<char>(random.Pick({0, 0xFF, 0x7F, 0x80})));
        break;
      case 4: {
        // A 32-bit field set to a boundary.
        const uint32_t values[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000};
        const uint32_t value = random.Pick(values);
        bytes.replace(at, std::min<size_t>(4, bytes.size() - at), reinterpret_cast<const char*>(&value), 4);
        break;
      }
      default:
        bytes.insert(at, bytes.substr(random.Below(bytes.size()), random.Between(1, 32)));
        break;
    }
  }
  return bytes;
}

std::string MutateScript(Random& random, const Corpus& corpus, const std::string& script) {
  std::vector<std::string> tokens = Tokenize(script);
  for (size_t changes = random.Between(1, 8); changes > 0; --changes) MutateTokens(random, corpus, tokens);
  std::string out;
  for (const std::string& token : tokens) out += token;
  return GuardIntControl(out);
}

std::vector<std::string> BoundaryCalls(Random& random, int calls) {
  std::vector<std::string> runs = Pieces(EachLineARun(kPrelude));
  const auto& functions = AllowedFunctions();
  for (; calls > 0; --calls)
    runs.push_back((random.OneIn(3) ? "r = " : "") + Call(random, random.Pick(functions)) + "\n");
  return runs;
}

std::vector<std::string> Pieces(const std::string& script) {
  std::vector<std::string> pieces(1);
  for (size_t at = 0; at < script.size();) {
    const size_t end = std::min(script.find('\n', at), script.size());
    pieces.back().append(script, at, end + 1 - at);
    if (std::string_view(script).substr(at, end - at).find("; expect error:") != std::string_view::npos) {
      pieces.emplace_back();
    }
    at = end + 1;
  }
  return pieces;
}

std::string GuardIntControl(std::string script) {
  constexpr std::string_view kName = "intcontrol";
  for (size_t at = 0; at + kName.size() <= script.size(); ++at) {
    size_t end = at + kName.size();
    bool same = true;
    for (size_t i = 0; i < kName.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(script[at + i])) == kName[i];
    if (!same) continue;
    while (end < script.size() && script[end] == ' ') ++end;
    bool allowed = false;
    if (end < script.size() && script[end] == '(') {
      size_t digits = end + 1;
      while (digits < script.size() && script[digits] == ' ') ++digits;
      const size_t first = digits;
      while (digits < script.size() && std::isdigit(static_cast<unsigned char>(script[digits]))) ++digits;
      while (digits < script.size() && script[digits] == ' ') ++digits;
      allowed = digits > first && digits - first < 4 && digits < script.size() &&
                (script[digits] == ',' || script[digits] == ')') && IsAllowedIntControl(std::atoi(&script[first]));
    }
    if (!allowed) script[at + kName.size() - 1] = 'x';
  }
  return script;
}

FuzzCase MakeCase(Random& random, const Corpus& corpus, const fs::path& seeds) {
  const auto kind = static_cast<CaseKind>(random.Below(static_cast<size_t>(CaseKind::Count)));
  fs::create_directory("sub");
  WriteFileBytes(L"data.txt", "one\r\ntwo\r\n\r\nthree");
  WriteFileBytes(L"icon.ico", IconFile(16, std::string(40, 'i')));
  switch (kind) {
    case CaseKind::Script: {
      std::string script = MutateScript(random, corpus, random.Pick(corpus.Scripts()));
      if (random.OneIn(4)) return {kind, {ScriptFile(random, script)}};
      return {kind, Pieces(script)};
    }
    case CaseKind::Builtins:
      return {kind, BoundaryCalls(random, static_cast<int>(random.Between(5, 40)))};
    case CaseKind::Menu: {
      WriteFileBytes(L"more.mnu", "A title that is far too long for a menu\\^L ; kept\n    Echo('long')");
      std::string menu = kMenuSeed;
      std::vector<std::string> tokens = Tokenize(menu);
      for (size_t changes = random.Between(0, 6); changes > 0; --changes) MutateTokens(random, corpus, tokens);
      menu.clear();
      for (const std::string& token : tokens) menu += token;
      if (random.OneIn(3)) menu = Mutate(random, menu, static_cast<int>(random.Between(1, 10)));
      if (random.OneIn(10))
        menu = "\xFF\xFE" + std::string(reinterpret_cast<const char*>(ToWide(menu).c_str()), ToWide(menu).size() * 2);
      return {kind, {}, GuardIntControl(menu)};
    }
    case CaseKind::Dialog:
      return {kind, {DialogCase(random)}};
    case CaseKind::Csv:
      return {kind, Pieces(CsvCase(random))};
    default:
      return {kind, Pieces(IconsCase(random, seeds))};
  }
}
