// Choosing from the items of a list or the lines of a file.
#include "base/file_io.h"
#include "base/item_list.h"
#include "base/line_reader.h"
#include "base/utf16_bytes.h"
#include "core/language/call.h"
#include "core/values/conversion.h"
#include "dialogs/list_control.h"
#include "dialogs/modal_window.h"
#include "dialogs/prompts/prompt.h"
#include "resources/prompts_ids.h"

ORN_API INT_PTR CALLBACK AskTextDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Prompt::Procedure(dialog, message, wParam, lParam);
}

namespace {

constexpr size_t kMaxItemLength = 2047;
constexpr int kLineLimitReserve = 3;

enum class Source { File, List };
enum Order { kUnsorted, kSorted };
enum Selection { kSingle = 2, kMultiple, kExtended };

struct ListOptions {
  int order;
  int selection = kSingle;
  bool needsSelection = false;
};

using Lines = std::vector<std::wstring>;

class ItemPrompt : public Prompt {
 public:
  template <class Char>
  ItemPrompt(BDS& bds, TextView<Char> title, Lines lines, TextView<Char> delimiter, ListOptions options)
      : Prompt(bds, title), lines_(std::move(lines)), delimiter_(Shown(delimiter)), options_(options) {}

  std::wstring answer;

 private:
  static constexpr int kHeightAroundList = 70;
  static constexpr int kListSystemMenuBit = 2;

  void Open() override {
    if (bds_.settings.dialogSysMenu & kListSystemMenuBit) AddSystemMenu();
    TakeChosenRectangle();
    if (bds_.settings.stdDialogFont == kFixedListFont) {
      SetFont(SYSTEM_FIXED_FONT, {IDC_ITEMS});
    } else if (WantsGuiFont()) {
      SetFont(DEFAULT_GUI_FONT, {IDC_ITEMS, IDOK, IDCANCEL});
    }
    const ListControl list(Control(IDC_ITEMS));
    for (const std::wstring& line : lines_) options_.order == kSorted ? list.Add(line) : list.Append(line);
    EnableWindow(Control(IDOK), !options_.needsSelection);
  }

  void AddSystemMenu() const {
    SetWindowLongW(dialog_, GWL_STYLE, GetWindowLongW(dialog_, GWL_STYLE) | kSystemMenuStyles);
    SetHostIcon(dialog_);
  }

  bool MayAccept() const {
    if (!options_.needsSelection) return true;
    const HWND list = Control(IDC_ITEMS);
    return options_.selection == kSingle ? ListControl(list).Current() >= 0
                                         : SendMessageW(list, LB_GETSELCOUNT, 0, 0) > 0;
  }

  void Notify(int id, int code) override {
    if (id != IDC_ITEMS) return;
    if (code == LBN_SELCHANGE) EnableWindow(Control(IDOK), MayAccept());
    if (code == LBN_DBLCLK && MayAccept()) Finish();
  }

  void Accept() override {
    auto selected = ListControl(Control(IDC_ITEMS)).SelectedItems(delimiter_);
    if (!selected) Fail(bds_, Message::AskMultipleErrorRetrievingSelectedItemsListbox);
    answer = std::move(selected).value_or(L"");
  }

  void Resize(int width, int height) override {
    Stretch(IDC_ITEMS, width, height - kHeightAroundList);
    PlaceButtons(width, height);
  }

  Lines lines_;
  std::wstring delimiter_;
  ListOptions options_;
};

// A delimiter at the end starts no line.
template <class Char>
Lines SplitLines(TextView<Char> text, TextView<Char> delimiter, size_t limit) {
  auto pieces = SplitItems(text, delimiter);
  if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  Lines lines;
  for (const auto piece : pieces) lines.push_back(Shown(Truncated(piece, limit)));
  return lines;
}

template <class Char>
Text<Char> DecodeFile(const BDS& bds, const std::string& bytes) {
  if constexpr (kIsWide<Char>) {
    const bool bigEndian = bytes.starts_with("\xFE\xFF");
    if (!bigEndian && !bytes.starts_with("\xFF\xFE")) return Widen(bds, bytes);
    return BytesToUtf16(std::string_view(bytes).substr(sizeof(wchar_t)), bigEndian);
  } else {
    return bytes;
  }
}

template <class Char>
Lines FileLines(const BDS& bds, TextView<Char> name) {
  constexpr Char kLineFeed[] = {'\n', 0};
  const UniqueHandle file = OpenForReading(Shown(name));
  const auto bytes = file ? ReadAll(file.Get()) : std::nullopt;
  if (!bytes) return {L"Error opening/finding file:", Shown(name)};
  Text<Char> text = DecodeFile<Char>(bds, *bytes);
  std::erase(text, '\r');
  const int setting = bds.settings.fileReadBufferSize;
  const size_t limit = FileReadBufferSize(file.Get(), setting > kLineLimitReserve ? setting : 0);
  return SplitLines<Char>(text, kLineFeed, limit - kLineLimitReserve);
}

// The title and the list or the file's name are arguments 1 and 2; a list's delimiter is argument 3.
template <class Char>
void AskItemBox(Call& call, Source source, ListOptions options) {
  constexpr const wchar_t* kTemplates[] = {L"BOXITEM", L"BOXITEMM", L"BOXITEMME"};
  BDS& bds = call.bds;
  if (options.order != kUnsorted && options.order != kSorted) {
    return call.Fail(Message::AskBoxSortedUnsortedValueIncorrect);
  }
  if (options.selection < kSingle || options.selection > kExtended) {
    return call.Fail(Message::AskBoxSingleMultipleValueIncorrect);
  }
  const auto delimiter = ItemDelimiter<Char>(source == Source::List ? call.Text<Char>(3) : CText<Char>());
  if (!delimiter) return call.Fail(Message::DelimiterNotOneCharacter);

  const TextView<Char> text = call.Text<Char>(2);
  Lines lines = source == Source::List ? SplitLines(text, *delimiter, kMaxItemLength) : FileLines(bds, text);
  ItemPrompt prompt(bds, call.Text<Char>(1), std::move(lines), *delimiter, options);
  if (prompt.Ask(KeywordIdentifier(call.Id()), kTemplates[options.selection - kSingle], AskTextDlg)) {
    call.Return(FromShown<Char>(prompt.answer));
  } else if (bds.error == Message::Cancel) {
    CancelAndReleaseInput(bds);
  }
}

void AskItemList(Call& call) { AskItemBox<wchar_t>(call, Source::List, {call.Int(4), call.Int(5), call.Int(6) != 0}); }
void AskFileText(Call& call) { AskItemBox<wchar_t>(call, Source::File, {call.Int(3), call.Int(4), call.Int(5) != 0}); }

template <Source From, Order Sorting>
void SelectOne(Call& call) {
  AskItemBox<char>(call, From, {Sorting});
}

const PostingBuiltinGroup kItemPromptBuiltins = {
    {Keyword::AskFileText, AskFileText},
    {Keyword::AskItemList, AskItemList},
    {Keyword::ItemSelect, SelectOne<Source::List, kSorted>},
    {Keyword::TextBox, SelectOne<Source::File, kUnsorted>},
    {Keyword::TextBoxSort, SelectOne<Source::File, kSorted>},
    {Keyword::TextSelect, SelectOne<Source::List, kUnsorted>},
};

}  // namespace
