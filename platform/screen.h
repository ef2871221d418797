// The emulated 80 x 25 colour text screen: 4000 bytes of video memory (character,
// attribute per cell, row by row), the current text window, cursor position and shape,
// text attribute, blink or bright-background mode and a 256-entry palette. The console
// operations work on this model exactly as the DOS CRT unit does; renderers (terminal,
// plain text) observe it. Rows and columns count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;  // 6-bit components, 0..63
  bool operator==(const Rgb&) const = default;
};

class Screen;

// Receives what a renderer needs to know. All callbacks are optional.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  // The line at absolute `row` was ended (WriteLn, or CR LF in written text); it reads as
  // the model holds it now.
  virtual void LineEnded(const Screen& screen, int row) {}
  // The model changed and should be shown (called after every console operation and by
  // Present()).
  virtual void Changed(const Screen& screen) {}
  // Whether Changed is wanted at all: an observer that only writes ended lines says no,
  // and a screen whose observers all say so makes no calls for its changes. Asked once,
  // when the observer is added and when it is removed.
  virtual bool WantsChanges() const { return true; }
  // A tone sequence was sounded.
  virtual void Tones(const Screen& screen) {}
  // Whether palette changes are shown, so that an effect made of them is worth making.
  virtual bool ShowsPalette(const Screen& screen) const { return false; }
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kVideoSize = kColumns * kRows * 2;  // 4000

  Screen();

  // --- video memory ---
  uint8_t* Video() {
    Settle();
    return video_.data();
  }
  const uint8_t* Video() const {
    Settle();
    return video_.data();
  }
  uint8_t CharAt(int row, int col) const {
    Settle();
    return video_[Offset(row, col)];
  }
  uint8_t AttrAt(int row, int col) const {
    Settle();
    return video_[Offset(row, col) + 1];
  }
  // Direct video write: no observer is told until Present() (or the next console
  // operation).
  void PutCell(int row, int col, uint8_t ch, uint8_t attr);
  static int Offset(int row, int col) { return ((row - 1) * kColumns + (col - 1)) * 2; }
  // The row as text (CP437 bytes), trailing blanks removed.
  std::string RowText(int row) const;

  // --- the CRT console: window-relative cursor, scrolling inside the window ---
  void Window(int x1, int y1, int x2, int y2);  // columns x1..x2, rows y1..y2; cursor 1,1
  int WindMinX() const { return win_x1_; }
  int WindMinY() const { return win_y1_; }
  int WindMaxX() const { return win_x2_; }
  int WindMaxY() const { return win_y2_; }
  // Inside the window; ignored when outside it. Inline: the scans call it for every
  // user and every log line.
  void GotoXY(int x, int y) {
    if (x < 1 || y < 1 || x > win_x2_ - win_x1_ + 1 || y > win_y2_ - win_y1_ + 1) return;
    cur_x_ = win_x1_ + x - 1;
    cur_y_ = win_y1_ + y - 1;
    if (cur_y_ != unfinished_row_) unfinished_row_ = 0;
    after_cr_ = false;
    NotifyChanged();
  }
  int WhereX() const { return cur_x_ - win_x1_ + 1; }
  int WhereY() const { return cur_y_ - win_y1_ + 1; }
  int CursorRow() const { return cur_y_; }  // absolute
  int CursorCol() const { return cur_x_; }
  void ClrScr();  // window filled with blanks in the text attribute; cursor 1,1
  void ClrEol();  // from the cursor to the window's right edge
  // As the CRT unit: attr = (attr & 0x70) | (fg & 0x8F), so fg + 128 (Blink) sets bit 7.
  void TextColor(uint8_t fg);
  // attr = (attr & 0x8F) | ((bg & 7) << 4): only bits 4-6 change.
  void TextBackground(uint8_t bg);
  uint8_t TextAttr() const { return text_attr_; }
  void SetTextAttr(uint8_t a) { text_attr_ = a; }
  // Writes CP437 text at the cursor: CR returns to column 1, LF moves down a row (CR LF
  // ends the line), BEL sounds, BS moves left; every other byte is a glyph. Writing past
  // the right edge wraps; moving below the window scrolls it up.
  void Write(std::string_view cp437);
  void WriteLn(std::string_view cp437 = {});  // Write, then end the line
  // A text colour 0..15 per byte, or -1 for a byte that keeps the colour in force.
  using ColourTable = std::array<int8_t, 256>;
  // Write, setting the text colour (as TextColor) before each byte that has one: the
  // screen ends as the pieces between the colour changes written one by one leave it,
  // in one pass and with observers told of the change once.
  // The screen keeps a pointer to the table until the text is in its cells: give it a
  // table with static storage.
  void WriteColoured(std::string_view cp437, const ColourTable& colours);
  // The absolute row that holds text written since the last line end, 0 when none: the
  // line a plain renderer still owes. ClrScr, Window and a GotoXY to another row abandon
  // it; scrolling moves it with the text. LineStartRow() is the row where that text
  // began (earlier when it wrapped at the right edge). During LineEnded both still
  // describe the line being ended.
  int UnfinishedRow() const { return unfinished_row_; }
  int LineStartRow() const { return unfinished_row_ == 0 ? 0 : line_start_row_; }

  // --- modes, cursor shape, palette ---
  void SetBlink(bool on);  // off: attribute bit 7 selects a bright background
  bool Blink() const { return blink_; }
  void SetCursorShape(int start, int end);  // start line 0x20: hidden
  bool CursorHidden() const { return cursor_start_ >= 0x20; }
  int CursorStart() const { return cursor_start_; }
  int CursorEnd() const { return cursor_end_; }
  Rgb Palette(int index) const { return palette_[index & 255]; }
  void SetPalette(int index, Rgb rgb);
  // The DOS default colour of attribute colour n (0..15) in the VGA palette.
  static Rgb DefaultColour(int n);
  // The palette entry that shows attribute colour n (0..15): 0-5, 20, 7, 56-63.
  static int DacIndex(int colour);

  // --- sound: tones ring the terminal bell once per sequence ---
  void Tones();

  // --- renderers ---
  void AddObserver(ScreenObserver* o);
  void RemoveObserver(ScreenObserver* o);
  void Present();             // tell observers the model changed (after direct video writes)
  bool PaletteShown() const;  // some observer shows palette changes

 private:
  void NewLine();
  void ScrollUp();
  void PutGlyph(uint8_t ch);
  void Put(std::string_view cp437, const ColourTable* colours);

  // A text written within one row (no line end, no wrap, no control character) and a
  // ClrEol right after it are held back from the cells, each with the attribute it began
  // with, and written into them when the cells are read or changed otherwise; cursor,
  // text attribute and line state follow at once. A line written over a held one on its
  // row and cleared to the edge, as the user scan's line is for every user, leaves the
  // held one unwritten: such a line is drawn only when something reads it (a line end
  // printing it, a terminal showing it).
  struct HeldText {
    int row = 0, col = 0;              // where the text begins
    std::array<char, kColumns> bytes;  // it never leaves its row
    int size = 0;
    const ColourTable* colours = nullptr;
    uint8_t start_attr = 0, end_attr = 0;
    int clear_to = 0;  // the last column the ClrEol after it blanks; 0 without one
    uint8_t clear_attr = 0;
    std::string_view Text() const { return std::string_view(bytes.data(), size); }
    int LastCol() const { return clear_to != 0 ? clear_to : col + size - 1; }
  };
  bool Hold(std::string_view cp437, const ColourTable* colours);
  bool HoldClrEol();
  void Settle() const {
    if (held_count_ != 0) WriteHeld();
  }
  void WriteHeld() const;
  // The i-th held text, in the order written.
  HeldText& Held(int i) const { return held_[(held_first_ + i) & 1]; }
  void FillBlank(int row, int col1, int col2);
  void NotifyChanged() {
    if (change_observers_ != 0) TellChanged();
  }
  void TellChanged();

  // Mutable so that reading the cells can write what is held into them first.
  mutable std::array<uint8_t, kVideoSize> video_{};
  mutable std::array<HeldText, 2> held_;
  mutable int held_count_ = 0;
  mutable int held_first_ = 0;
  int win_x1_ = 1, win_y1_ = 1, win_x2_ = kColumns, win_y2_ = kRows;
  int cur_x_ = 1, cur_y_ = 1;
  uint8_t text_attr_ = 0x07;
  bool blink_ = true;
  int cursor_start_ = 6, cursor_end_ = 7;
  std::array<Rgb, 256> palette_{};
  int unfinished_row_ = 0;
  int line_start_row_ = 0;
  bool after_cr_ = false;  // the last byte written was CR, so an LF ends the line
  std::vector<ScreenObserver*> observers_;
  int change_observers_ = 0;  // the observers that want Changed
};

// CP437 byte to its Unicode glyph; control bytes too (0x1B is U+2190 ←, 0x07 U+2022 •,
// 0x00 a blank).
char32_t Cp437ToUnicode(uint8_t byte);
std::string Cp437ToUtf8(std::string_view cp437);
// Unicode to CP437; 0 when the character has no CP437 glyph.
uint8_t UnicodeToCp437(char32_t c);

}  // namespace orv
