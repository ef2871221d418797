/*
 * Runs the full-screen editors for files of fixed-size records. The upgrade and offender editors
 * show the open file through a ScrollWindow, which turns record bytes into text with the row
 * function it is given; the twit editor holds its slots in memory and picks from them with
 * RunList. Choosing a record reads it from the file, LineEdit changes its fields in place on the
 * screen, and the result is written before the rows are drawn again. The columns used for editing
 * must match the row texts built here.
 */
#include "setup/list_editors.h"

#include <algorithm>
#include <vector>

#include "common/console_routines.h"
#include "common/fatal_error.h"
#include "common/text_routines.h"
#include "setup/dialogs.h"
#include "setup/line_edit.h"

namespace orv::setup {
namespace {

// Text already at or over the width comes back uncut, so a longer value pushes the rest of its row
// to the right. The size test also keeps the unsigned subtraction from wrapping.
std::string PadRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), kMiddleDot);
  return text;
}

std::string PadLeft(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), kMiddleDot) + text;
}

template <class R>
R RecordFrom(const uint8_t* bytes) {
  R r;
  std::copy(bytes, bytes + R::kSize, r.bytes().begin());
  return r;
}

std::string UpgradeRow(const uint8_t* bytes) {
  return UpgradeRowText(RecordFrom<UpgradeRule>(bytes));
}
std::string OffenderRow(const uint8_t* bytes) {
  return OffenderRowText(RecordFrom<OffenderRecord>(bytes));
}

// Opens a file of the editor's, creating it with `records` zero records when missing
// (with `empty_is_missing` also when it holds no byte at all).
void OpenOrCreate(Editor& editor, RecordFile* file, const std::string& name, uint32_t size,
                  uint32_t records, bool empty_is_missing = false) {
  const std::string path = editor.LocalFile(name);
  // A successful open of a file with content also takes the second branch, where Check lets it
  // pass and the function returns. Only a missing file, or an empty one that was just closed, goes
  // on to Create.
  Status s = file->Open(editor.platform(), path, size);
  if (s.ok() && empty_is_missing && file->Bytes() == 0) {
    Check(file->Close());
  } else if (!s.Is(dos::kFileNotFound)) {
    return Check(s);
  }
  Check(file->Create(editor.platform(), path, size));
  std::vector<uint8_t> zero(size, 0);
  for (uint32_t k = 0; k < records; ++k) Check(file->Append(zero.data()));
  Check(file->Close());
  Check(file->Open(editor.platform(), path, size));
}

// LineEdit on a number's decimal text at a window column of the row; blue background.
uint16_t EditNumberAt(Editor& editor, int column, int row, uint16_t value, uint8_t colour,
                      int length = 5) {
  // Column and row count from the active window, so callers select it first. The cast keeps the
  // low 16 bits of the parsed number.
  Screen& screen = editor.screen();
  screen.GotoXY(column, row);
  screen.TextBackground(1);
  std::string text = WordToText(value);
  LineEdit(screen, editor.keyboard(), &text, {kFillChar, length, colour, 9});
  return static_cast<uint16_t>(TextToInteger(text));
}

}  // namespace

std::string UpgradeRowText(const UpgradeRule& rule) {
  // The fields start at columns 2, 11 and 20: one blank, five characters, four blanks, and so on.
  // EditUpgradeTable passes these same columns to EditNumberAt, so the two must change together.
  return " " + PadRight(WordToText(rule.Target()), 5) + "    " +
         PadRight(WordToText(rule.OldSec()), 5) + "    " + PadRight(WordToText(rule.NewSec()), 5);
}

std::string OffenderRowText(const OffenderRecord& rec) {
  // The name fills columns 2 to 36 and Times starts at 1 + 35 + 2 + 1 = 39, the column
  // EditOffender uses for its number.
  return " " + PadRight(rec.Offender(), 35) + "  " + PadLeft(WordToText(rec.Times()), 5) + "   " +
         PadLeft(WordToText(rec.Total()), 5);
}

std::string TwitRowText(const TwitRecord& rec) { return PadRight(rec.TwitName(), 36); }

void EditUpgradeTable(Editor& editor, const std::string& file_name) {
  Primitives& prim = editor.prim();
  RecordFile file;
  OpenOrCreate(editor, &file, file_name, UpgradeRule::kSize, kUpgradeTableRecords);
  prim.DimFrame();
  // Seventeen rows from row 6 put the borders on rows 6 and 22 and leave rows 7 to 21 inside, the
  // 15 rows given to the ScrollWindow. Columns 16 to 41 likewise lie just within the 28-column
  // frame.
  prim.ShadowedFrame(6, 15, 17, 28);
  ScrollWindow window(editor, file, {16, 7, 41, 15}, &UpgradeRow);
  window.DrawRows();
  const std::string help =
      "(" + file_name + ") - Press ENTER to edit current record, INSert to add records";
  ShowHelpLine(prim, help);
  prim.WriteAt(6, 16, colour::kTitle, " Target ");
  prim.WriteAt(6, 25, colour::kTitle, " OldSec ");
  prim.WriteAt(6, 34, colour::kTitle, " NewSec ");
  prim.WriteAt(22, 17, colour::kFrame, " +/F2 Add PgUp/PgDn Esc ");
  for (;;) {
    prim.HideCursor();
    int key = editor.WaitAndReadKey(true);
    if (key == key::kEsc) break;
    // Insert, or + and F2 on keyboards without an Insert key.
    if (key == ExtendedKey(key::kInsert) || key == '+' || key == ExtendedKey(key::kF1 + 1)) {
      Check(file.AppendRecord(UpgradeRule()));
      window.ShowLastPage();
    } else if (key == key::kEnter && window.HasCurrentRecord()) {
      UpgradeRule rule;
      Check(file.ReadRecord(window.CurrentRecord(), &rule));
      prim.RestoreCursor();
      const int row = window.current_row();
      ShowHelpLine(prim, "Enter Contribution Amount");
      // EditNumberAt places the cursor relative to the window, so the window is selected again
      // after each help line.
      window.SelectWindow();
      rule.SetTarget(EditNumberAt(editor, 2, row, rule.Target(), 15));
      ShowHelpLine(prim, "Enter Current User Security");
      window.SelectWindow();
      rule.SetOldSec(EditNumberAt(editor, 11, row, rule.OldSec(), 15));
      ShowHelpLine(prim, "Enter Upgraded User Security");
      window.SelectWindow();
      rule.SetNewSec(EditNumberAt(editor, 20, row, rule.NewSec(), 15));
      prim.HideCursor();
      Check(file.WriteRecord(window.CurrentRecord(), rule));
      window.DrawRows();
      ShowHelpLine(prim, help);
    } else {
      window.HandleMove(key);
    }
  }
  Check(file.Close());
  editor.screen().Window(1, 1, Screen::kColumns, Screen::kRows);
}

namespace {

void ShowNoOffenders(Editor& editor) {
  editor.ShowNotice("   There are currently no hangup offenders on record. Press a key ..");
}

// The edited record goes into HANGMGR.DAT replaced whole, and the file is opened again
// so that the window reads what it now holds.
void SaveOffender(Editor& editor, RecordFile& file, uint32_t k, const OffenderRecord& rec) {
  const std::string path = file.path();
  std::vector<OffenderRecord> records;
  std::string tail;
  Check(LoadOffenders(editor.platform(), path, &records, &tail));
  // When k lies past the loaded records, the edited one is added at the end and the contents of
  // tail are dropped, so that nothing follows it in the saved file.
  if (k < records.size()) {
    records[k] = rec;
  } else {
    records.push_back(rec);
    tail.clear();
  }
  Check(file.Close());
  Check(SaveOffenders(editor.platform(), path, records, tail));
  // Opening the same RecordFile object again keeps the reference held by the ScrollWindow usable.
  Check(file.Open(editor.platform(), path, OffenderRecord::kSize));
}

void EditOffender(Editor& editor, RecordFile& file, ScrollWindow& window) {
  Screen& screen = editor.screen();
  OffenderRecord rec;
  Check(file.ReadRecord(window.CurrentRecord(), &rec));
  const int row = window.current_row();
  window.SelectWindow(1);  // so that editing on the last row never scrolls
  editor.prim().RestoreCursor();
  screen.GotoXY(2, row);
  screen.TextBackground(1);
  std::string name = rec.Offender();
  LineEdit(screen, editor.keyboard(), &name, {kFillChar, 35, 11, 9});
  rec.SetOffender(name);
  // Times is stored in one byte, and the mask wraps instead of clamping: 300 becomes 44.
  rec.SetTimes(static_cast<uint8_t>(EditNumberAt(editor, 39, row, rec.Times(), 11) & 0xFF));
  editor.prim().HideCursor();
  SaveOffender(editor, file, window.CurrentRecord(), rec);
  window.DrawRows();
}

}  // namespace

void EditCarrierOffenders(Editor& editor) {
  Primitives& prim = editor.prim();
  RecordFile file;
  Status s = file.Open(editor.platform(), editor.LocalFile(kOffenderFile), OffenderRecord::kSize);
  if (s.Is(dos::kFileNotFound)) return ShowNoOffenders(editor);
  Check(s);
  const int rows = static_cast<int>(std::min<uint32_t>(file.Count(), ScrollWindow::kPage));
  if (rows == 0) {
    Check(file.Close());
    return ShowNoOffenders(editor);
  }
  prim.DimFrame();
  // No key adds records in this editor, so the frame is fitted to the file once. Four records give
  // a frame of six rows, 6 to 11, with the records on rows 7 to 10 and the key hints on the bottom
  // border at 7 + 4 = 11.
  prim.ShadowedFrame(6, 15, rows + 2, 54);
  ScrollWindow window(editor, file, {16, 7, 67, rows}, &OffenderRow);
  window.DrawRows();
  const char help[] = "Press ENTER to edit current highlighted record";
  ShowHelpLine(prim, help);
  prim.WriteAt(6, 16, colour::kTitle, " Offender ");
  prim.WriteAt(6, 53, colour::kTitle, " Times ");
  prim.WriteAt(6, 61, colour::kTitle, " Total ");
  prim.WriteAt(7 + rows, 17, colour::kFrame, " PgUp/PgDn Page  Esc Sort and Leave ");
  for (;;) {
    prim.HideCursor();
    int key = editor.WaitAndReadKey(true);
    if (key == key::kEsc) break;
    if (key == key::kEnter && window.HasCurrentRecord()) {
      EditOffender(editor, file, window);
      ShowHelpLine(prim, help);
    } else {
      window.HandleMove(key);
    }
  }
  Check(file.Close());
  // SortOffenders works on the path, so the file is closed first. Sorting waits until the loop is
  // over, because a record moved earlier would no longer match the highlighted row.
  Check(SortOffenders(editor.platform(), editor.LocalFile(kOffenderFile)));
  editor.screen().Window(1, 1, Screen::kColumns, Screen::kRows);
}

void EditTwitList(Editor& editor) {
  Primitives& prim = editor.prim();
  Screen& screen = editor.screen();
  prim.DimFrame();
  // The shadow comes before the frame, which overwrites the part they share. Its last row would be
  // 26, and FillAttr skips cells off the screen.
  prim.FillAttr(2, 29, 25, 40, colour::kShadow);
  prim.DrawFrame(1, 27, 25, 40, colour::kFrame, colour::kInside, kEditorFrameStyle, true);
  prim.WriteAt(25, 29, colour::kFrame, " Enter Edit  Esc Leave ");
  RecordFile file;
  // An empty file, as a hand-made `touch` leaves it, is taken for a missing one.
  OpenOrCreate(editor, &file, kTwitListFile, TwitRecord::kSize, kTwitListRecords, true);
  // A hand-made shorter file shows only the slots it holds.
  const uint32_t slots_in_file = std::min<uint32_t>(file.Count(), kTwitListRecords);
  std::vector<TwitRecord> slots(slots_in_file);
  for (uint32_t k = 0; k < slots_in_file; ++k) Check(file.ReadRecord(k, &slots[k]));
  int chosen = 1;
  for (;;) {
    std::vector<std::string> rows;
    for (const TwitRecord& slot : slots) rows.push_back(TwitRowText(slot));
    // Screen rows 2 to 24 give 23 window rows, so slot n sits on window row n, where the cursor
    // goes for editing.
    screen.Window(28, 2, 65, 24);
    screen.SetTextAttr(0x0B);
    screen.ClrScr();
    prim.HideCursor();
    int n = RunList(prim, editor.keyboard(), chosen, rows,
                    {2, 1, 2, 36, colour::kInside, colour::kHighlight});
    // RunList gives 0 for Esc and also for an empty list, so a file that holds no record leaves
    // the editor at once.
    if (n == 0) break;
    chosen = n;
    prim.RestoreCursor();
    Check(file.ReadRecord(n - 1, &slots[n - 1]));
    screen.GotoXY(2, n);
    screen.TextBackground(1);
    std::string name = slots[n - 1].TwitName();
    LineEdit(screen, editor.keyboard(), &name, {kFillChar, 35, 11, 9});
    slots[n - 1].SetTwitName(name);
    Check(file.WriteRecord(n - 1, slots[n - 1]));
  }
  Check(file.Close());
  screen.Window(1, 1, Screen::kColumns, Screen::kRows);
  RestoreScreen(screen, editor.menu_background());
}

}  // namespace orv::setup
