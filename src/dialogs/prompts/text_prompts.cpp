// Asking for a line, a password or a longer text.
#include "base/hex_text.h"
#include "base/utf16_bytes.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/message_texts.h"
#include "core/hooks.h"
#include "core/language/call.h"
#include "core/values/conversion.h"
#include "dialogs/prompts/prompt.h"
#include "resources/prompts_ids.h"

ORN_API INT_PTR CALLBACK GetVarBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prompt::Procedure(dialog, message, wParam, lParam);
}

ORN_API INT_PTR CALLBACK AskTextBoxDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prompt::Procedure(dialog, message, wParam, lParam);
}

namespace {

class TextPrompt : public Prompt {
 public:
  template <class Char>
  TextPrompt(BDS& bds, TextView<Char> title, TextView<Char> question, TextView<Char> proposal)
      : Prompt(bds, title), answer(Shown(proposal)), question_(Shown(Truncated(question, kMaxPromptText))) {}

  std::wstring answer;

 protected:
  void Open() override {
    SetDlgItemTextW(dialog_, IDC_PROMPT, question_.c_str());
    SetDlgItemTextW(dialog_, IDC_ANSWER, answer.c_str());
    if (WantsGuiFont()) SetFont(DEFAULT_GUI_FONT, {IDC_PROMPT, IDC_ANSWER, IDOK, IDCANCEL});
  }
  void Accept() override { answer = WindowText(Control(IDC_ANSWER)); }

 private:
  std::wstring question_;
};

class LinePrompt : public TextPrompt {
 public:
  using TextPrompt::TextPrompt;

 private:
  void Open() override {
    TextPrompt::Open();
    SendMessageW(Control(IDC_ANSWER), EM_LIMITTEXT, kMaxPromptText, 0);
  }
};

class TextBoxPrompt : public TextPrompt {
 public:
  using TextPrompt::TextPrompt;

  bool caretToEnd = false;

 private:
  // Posted, because the dialog manager selects the whole text after it has given the box the focus.
  static constexpr UINT kMoveCaret = 2027;
  static constexpr int kHeightAroundText = 160;

  void Open() override {
    TextPrompt::Open();
    TakeChosenRectangle();
  }
  void Notify(int id, int code) override {
    if (id == IDC_ANSWER && code == EN_SETFOCUS && std::exchange(caretToEnd, false)) {
      PostMessageW(dialog_, kMoveCaret, 0, 0);
    }
  }
  bool OtherMessage(UINT message) override {
    if (message != kMoveCaret) return false;
    const HWND box = Control(IDC_ANSWER);
    const int end = GetWindowTextLengthW(box);
    SendMessageW(box, EM_SETSEL, end, end);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    return true;
  }
  void Resize(int width, int height) override {
    Stretch(IDC_PROMPT, width);
    Stretch(IDC_ANSWER, width, height - kHeightAroundText);
    PlaceButtons(width, height);
  }
};

enum LineFormat { kAnsiText, kUnicodeText, kUnicodeHex, kAnsiHex };

// Little-endian 16-bit units whose values are the bytes: 0x80 becomes 80 00, whatever character it stands for.
std::string ByteUnits(std::string_view bytes) {
  std::string units;
  units.reserve(2 * bytes.size());
  for (const char byte : bytes) units += {byte, '\0'};
  return units;
}

template <class Char>
std::optional<std::wstring> MyAskLine(BDS& bds, TextView<Char> title, TextView<Char> question, TextView<Char> proposal,
                                      std::string_view kind, const wchar_t* templateName = L"LINEASK") {
  LinePrompt prompt(bds, title, question, Truncated(proposal, kMaxPromptText));
  if (!prompt.Ask(kind, templateName, GetVarBoxProc)) return std::nullopt;
  return std::move(prompt.answer);
}

template <class Char>
void AskLineIn(Call& call, int format) {
  const auto answer = MyAskLine<Char>(call.bds, call.Text<Char>(1), call.Text<Char>(2), call.Text<Char>(3),
                                      KeywordIdentifier(call.Id()));
  if (!answer) return;
  if (format == kAnsiText) return call.Return(kIsWide<Char> ? Narrow(call.bds, *answer) : Narrow(*answer));
  if (format == kUnicodeText) return call.Return(*answer);
  // Format 3 of 8-bit text shows its bytes in the ANSI code page, each as a 16-bit unit of its own.
  const bool ansiBytes = format == kAnsiHex && !kIsWide<Char>;
  call.Return(BytesToHex(ansiBytes ? ByteUnits(Narrow(*answer)) : Utf16ToBytes(*answer)));
}

void AskLine(Call& call) {
  const int format = call.Int(4);
  if (format < kAnsiText || format > kAnsiHex) return call.Fail(Message::AskLineInvalidFormat);
  if (!call.IsWide() && format != kUnicodeText && format != kUnicodeHex) return AskLineIn<char>(call, format);
  for (Value& text : call.Arguments().first(3)) {
    if (!RequireText<wchar_t>(call.bds, text)) return;
  }
  AskLineIn<wchar_t>(call, format);
}

void AskPassword(Call& call) {
  const auto answer = MyAskLine<wchar_t>(call.bds, call.Text<wchar_t>(1), call.Text<wchar_t>(2), L"",
                                         KeywordIdentifier(call.Id()), L"PSWDASK");
  if (answer) call.Return(*answer);
}

void AskTextBox(Call& call) {
  enum Flag { kNoWrap = 1, kCaretToEnd = 2 };
  const int flags = call.Int(4);
  TextBoxPrompt prompt(call.bds, call.Text<wchar_t>(1), call.Text<wchar_t>(2), call.Text<wchar_t>(3));
  prompt.caretToEnd = flags & kCaretToEnd;
  if (prompt.Ask(KeywordIdentifier(call.Id()), flags & kNoWrap ? L"ASKTEXTBOX_NOWRAP" : L"ASKTEXTBOX_WRAP",
                 AskTextBoxDlg))
    call.Return(prompt.answer);
}

const PostingBuiltinGroup kTextPromptBuiltins = {
    {Keyword::AskLine, AskLine},
    {Keyword::AskPassword, AskPassword},
    {Keyword::AskTextBox, AskTextBox},
};

}  // namespace

std::optional<std::string> AskAuthorizationCode(BDS& bds) {
  const auto code =
      MyAskLine<char>(bds, bds.host.productName, MessageText(Message::AuthorizationCode), "", "Authorization code");
  return code ? std::optional(Narrow(*code)) : std::nullopt;
}
