// A bulletin as a caller's ANSI terminal shows it: its CP437 bytes played onto a page of
// 80 columns and as many rows as it fills, each cell a glyph with its colours. The
// escape sequences of ANSI bulletins are honoured (colours, bold, blink and reverse;
// cursor movement within and across lines; clearing the screen and lines); control
// bytes a terminal acts on move the cursor, and every other byte is a glyph, so nothing
// a bulletin holds, a caller's name included, reaches the page as anything but a cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct PageCell {
  uint8_t glyph = ' ';
  uint8_t attr = 0x07;  // DOS text attribute: foreground (bright = bold), background, blink
  bool operator==(const PageCell&) const = default;
};

class TerminalPage {
 public:
  static constexpr int kColumns = 80;
  // Rows beyond this are not kept: a bulletin of 65,535 entries still fits.
  static constexpr int kMaxRows = 100000;

  void Write(std::string_view cp437);

  // The rows from the top of the last cleared screen; a row holds the cells up to the
  // last one written or erased.
  const std::vector<std::vector<PageCell>>& rows() const { return rows_; }

 private:
  void Put(uint8_t glyph);
  void LineFeed();
  void Control(char final, const std::vector<int>& params);
  void Colours(const std::vector<int>& params);
  void EraseInLine(int mode);
  void EraseInPage(int mode);
  std::vector<PageCell>& Row(int row);
  uint8_t Attr() const;

  std::vector<std::vector<PageCell>> rows_;
  int row_ = 0, column_ = 0;
  int saved_row_ = 0, saved_column_ = 0;
  bool wrap_pending_ = false;  // the last column was written; the next glyph wraps
  uint8_t fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;

  // An escape sequence that runs over the end of one Write goes on in the next.
  enum class Escape { kNone, kEsc, kCsi } escape_ = Escape::kNone;
  std::string sequence_;
  bool ended_ = false;  // a Ctrl-Z ends what a terminal shows (a SAUCE record may follow)
};

}  // namespace orv
