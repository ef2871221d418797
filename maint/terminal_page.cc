/*
 * Plays CP437 bytes onto a grid of cells with a cursor, the current colours and a partly read
 * escape sequence as its state. Write takes a byte as a glyph for Put, as a cursor or page action,
 * or as part of a sequence, which Control carries out once its final byte arrives. Rows and cells
 * come into being only when written or erased, so the stored rows can be fewer and shorter than
 * the cursor's position suggests.
 */
#include "maint/terminal_page.h"

#include <algorithm>

namespace orv {
namespace {

constexpr char kEsc = 0x1B;
constexpr int kMaxParam = 9999;
constexpr size_t kMaxSequence = 64;  // longer "sequences" are no sequences
// ANSI colour numbers (red before blue) to the DOS screen's (blue before red).
constexpr uint8_t kDosColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The parameters of a CSI sequence ("1;33" gives 1, 33; an empty one is 0).
std::vector<int> Params(std::string_view s) {
  // Starting with one 0 keeps the list from ever being empty, which lets Control read p[0]
  // unchecked.
  std::vector<int> params(1, 0);
  for (char c : s) {
    if (c == ';') {
      params.push_back(0);
    } else if (c >= '0' && c <= '9') {
      // Capping at each digit keeps the value before the cap at 99999 or less, so a long run of
      // digits cannot overflow.
      params.back() = std::min(kMaxParam, params.back() * 10 + (c - '0'));
    }
  }
  return params;
}

int First(const std::vector<int>& p, int fallback) {
  return p.empty() || p[0] == 0 ? fallback : p[0];
}

}  // namespace

std::vector<PageCell>& TerminalPage::Row(int row) {
  if (static_cast<size_t>(row) >= rows_.size()) rows_.resize(static_cast<size_t>(row) + 1);
  return rows_[static_cast<size_t>(row)];
}

// Bold is bit 3 of the foreground, and reverse swaps after it is added; the background has three
// bits, so a swapped bold is lost. Bold yellow on black is 0x0E, and reversed it is 0x60.
uint8_t TerminalPage::Attr() const {
  uint8_t fg = static_cast<uint8_t>(fg_ | (bold_ ? 8 : 0));
  uint8_t bg = bg_;
  if (reverse_) std::swap(fg, bg);
  return static_cast<uint8_t>((blink_ ? 0x80 : 0) | ((bg & 7) << 4) | (fg & 15));
}

void TerminalPage::Put(uint8_t glyph) {
  // The wrap waits for the next glyph: after 80 glyphs the cursor stays in column 79, and CR LF
  // then moves down one row, not two.
  if (wrap_pending_) {
    LineFeed();
    column_ = 0;
  }
  // row_ can rest at kMaxRows, one past the last row kept; glyphs there are dropped before Row
  // would allocate it.
  if (row_ >= kMaxRows) return;
  std::vector<PageCell>& row = Row(row_);
  if (row.size() <= static_cast<size_t>(column_)) row.resize(static_cast<size_t>(column_) + 1);
  row[static_cast<size_t>(column_)] = {glyph, Attr()};
  if (column_ == kColumns - 1) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void TerminalPage::LineFeed() {
  wrap_pending_ = false;
  if (row_ < kMaxRows) ++row_;
}

void TerminalPage::EraseInLine(int mode) {
  if (row_ >= kMaxRows) return;
  std::vector<PageCell>& row = Row(row_);
  // An erased cell keeps only the current background; blink and the foreground are masked off.
  const PageCell blank{' ', static_cast<uint8_t>(Attr() & 0x70)};
  const size_t from = mode == 0 ? static_cast<size_t>(column_) : 0;
  const size_t to = mode == 1 ? static_cast<size_t>(column_) + 1 : kColumns;
  // The row may be shorter than the range, and std::fill needs the cells to exist.
  if (row.size() < to) row.resize(to);
  std::fill(row.begin() + static_cast<std::ptrdiff_t>(from),
            row.begin() + static_cast<std::ptrdiff_t>(to), blank);
}

void TerminalPage::EraseInPage(int mode) {
  if (mode == 2) {
    // As ANSI.SYS does, a cleared screen starts the page again at its top.
    rows_.clear();
    row_ = column_ = 0;
    wrap_pending_ = false;
    return;
  }
  EraseInLine(mode);
  if (mode == 0 && static_cast<size_t>(row_) + 1 < rows_.size()) rows_.resize(row_ + 1);
  if (mode == 1) {
    // The cursor may stand below the last stored row, hence the second bound.
    for (int r = 0; r < row_ && static_cast<size_t>(r) < rows_.size(); ++r) rows_[r].clear();
  }
}

void TerminalPage::Colours(const std::vector<int>& params) {
  // Codes apply in order: "0;1;33" resets, sets bold, then stores kDosColour[3], which is 6. Bold
  // is kept apart from fg_, so a later colour does not undo it.
  for (int p : params) {
    if (p == 0) {
      fg_ = 7;
      bg_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 2 || p == 22) {
      bold_ = false;
    } else if (p == 5 || p == 6) {
      blink_ = true;
    } else if (p == 25) {
      blink_ = false;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      fg_ = kDosColour[p - 30];
    } else if (p == 39) {
      fg_ = 7;
    } else if (p >= 40 && p <= 47) {
      bg_ = kDosColour[p - 40];
    } else if (p == 49) {
      bg_ = 0;
    }
  }
}

void TerminalPage::Control(char final, const std::vector<int>& p) {
  const int n = First(p, 1);
  switch (final) {
    case 'm':
      Colours(p);
      return;
    case 'A':
      row_ = std::max(0, row_ - n);
      break;
    case 'B':
      row_ = std::min(kMaxRows, row_ + n);
      break;
    case 'C':
      column_ = std::min(kColumns - 1, column_ + n);
      break;
    case 'D':
      column_ = std::max(0, column_ - n);
      break;
    case 'G':
      column_ = std::min(kColumns, n) - 1;
      break;
    case 'H':
    case 'f':
      row_ = std::min(kMaxRows, First(p, 1)) - 1;
      column_ = std::min(kColumns, p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1;
      break;
    case 'J':
      // Erase modes use p[0] and not n, because an omitted mode means 0 while an omitted count
      // means 1.
      EraseInPage(p[0]);
      break;
    case 'K':
      EraseInLine(p[0]);
      break;
    case 's':
      saved_row_ = row_;
      saved_column_ = column_;
      break;
    case 'u':
      row_ = saved_row_;
      column_ = saved_column_;
      break;
    default:
      return;  // not a sequence a bulletin needs: it shows nothing
  }
  // A colour change returns before this, so it can stand between the 80th glyph and the next
  // without losing the wrap.
  wrap_pending_ = false;
}

void TerminalPage::Write(std::string_view cp437) {
  for (char c : cp437) {
    if (ended_) return;
    const uint8_t byte = static_cast<uint8_t>(c);
    if (escape_ == Escape::kEsc) {
      if (c == '[') {
        escape_ = Escape::kCsi;
        sequence_.clear();
        continue;
      }
      // The byte that follows is still handled by the switch below: in Esc Esc [ the first Esc is
      // shown and the second starts a sequence.
      escape_ = Escape::kNone;
      Put(kEsc);  // a lone Esc is a glyph, as the console shows it
    } else if (escape_ == Escape::kCsi) {
      if (byte >= 0x40 && byte <= 0x7E) {
        escape_ = Escape::kNone;
        // Sequences beginning with "?" are read to their end and dropped, so their parameters do
        // not show as text.
        if (sequence_.empty() || sequence_[0] != '?') Control(c, Params(sequence_));
        continue;
      }
      if (byte >= 0x20 && byte <= 0x3F) {
        if (sequence_.size() < kMaxSequence) sequence_.push_back(c);
        continue;
      }
      escape_ = Escape::kNone;  // broken off: this byte and what follows are text again
    }
    switch (byte) {
      case kEsc:
        escape_ = Escape::kEsc;
        break;
      case '\r':
        column_ = 0;
        wrap_pending_ = false;
        break;
      case '\n':
        // Bulletins end their lines with CR LF; one edited on Linux may hold LF alone.
        LineFeed();
        column_ = 0;
        break;
      case '\b':
        column_ = std::max(0, column_ - 1);
        wrap_pending_ = false;
        break;
      case '\t':
        // Moves to the next multiple of 8 without writing cells: column 10 goes to 16, and 76
        // would give 80 and is held at 79.
        column_ = std::min(kColumns - 1, (column_ / 8 + 1) * 8);
        wrap_pending_ = false;
        break;
      case 0x0C:  // form feed: RemoteAccess clears the screen
        EraseInPage(2);
        break;
      case 0x07:  // the bell sounds; it shows nothing
        break;
      case 0x1A:
        ended_ = true;
        return;
      default:
        Put(byte);
    }
  }
}

}  // namespace orv
