// The screen model and its CRT-unit console semantics: a window-relative cursor, writes
// that wrap at the window's right edge and scroll the window (never the rest of the
// screen), and the VGA text-mode palette.
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

// Attribute colours 0..15 are shown through these DAC entries (the VGA attribute
// controller's default map in text mode).
constexpr int kAttrToDac[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The 64-colour EGA palette the BIOS loads in text mode: bits 0-2 are blue, green and
// red at two thirds, bits 3-5 the same at one third.
Rgb EgaColour(int index) {
  // Index 20 (binary 010100) has the red two-thirds bit and the green one-third bit, giving red
  // 42, green 21, blue 0: brown. Both bits together give 63, the 6-bit maximum.
  auto component = [index](int primary_bit, int secondary_bit) {
    return static_cast<uint8_t>(((index >> primary_bit) & 1) * 42 +
                                ((index >> secondary_bit) & 1) * 21);
  };
  return Rgb{component(2, 5), component(1, 4), component(0, 3)};
}

constexpr uint8_t kBlank = 0x20;

// Whether a byte of the text is below 0x0E (one of the four control bytes may be), eight
// bytes at a time: a byte below n leaves its high bit set in (x - n per byte) & ~x.
bool HasLowByte(const uint8_t* p, size_t n) {
  constexpr uint64_t kEach = 0x0101010101010101, kHigh = 0x8080808080808080;
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t x;
    std::memcpy(&x, p + k, 8);
    if ((x - kEach * 0x0E) & ~x & kHigh) return true;
  }
  for (; k < n; ++k) {
    if (p[k] < 0x0E) return true;
  }
  return false;
}

bool Ordinary(uint8_t ch) {
  return ch > '\r' || (ch != '\r' && ch != '\n' && ch != 0x07 && ch != 0x08);
}

// The attribute after the byte, as TextColor sets it for a byte that has a colour.
uint8_t Coloured(const Screen::ColourTable& colours, uint8_t ch, uint8_t attr) {
  const int8_t c = colours[ch];
  return c < 0 ? attr : static_cast<uint8_t>((attr & 0x70) | (c & 0x8F));
}

// The text into the cells from `cell` on, in `attr` changed by the colours (when given) as
// it goes; returns the attribute after the last byte.
uint8_t PutRun(uint8_t* cell, std::string_view text, const Screen::ColourTable* colours,
               uint8_t attr) {
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t ch = static_cast<uint8_t>(text[k]);
    if (colours != nullptr) attr = Coloured(*colours, ch, attr);
    cell[2 * k] = ch;
    cell[2 * k + 1] = attr;
  }
  return attr;
}

void FillCells(uint8_t* video, int row, int col1, int col2, uint8_t attr) {
  if (row < 1 || row > Screen::kRows) return;
  col1 = std::max(col1, 1);
  col2 = std::min(col2, static_cast<int>(Screen::kColumns));
  uint8_t* cell = &video[Screen::Offset(row, std::min(col1, col2))];
  for (int k = 0; k < col2 - col1 + 1; ++k) {
    cell[2 * k] = kBlank;
    cell[2 * k + 1] = attr;
  }
}

}  // namespace

Screen::Screen() {
  for (int i = 0; i < kVideoSize; i += 2) {
    video_[i] = kBlank;
    video_[i + 1] = 0x07;
  }
  // The 64 colours repeat four times to fill the 256 entries.
  for (int i = 0; i < 256; ++i) palette_[i] = EgaColour(i & 63);
}

Rgb Screen::DefaultColour(int n) { return EgaColour(kAttrToDac[n & 15]); }

int Screen::DacIndex(int colour) { return kAttrToDac[colour & 15]; }

void Screen::PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  Settle();
  if (row < 1 || row > kRows || col < 1 || col > kColumns) return;
  video_[Offset(row, col)] = ch;
  video_[Offset(row, col) + 1] = attr;
}

std::string Screen::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= kColumns; ++col) text.push_back(static_cast<char>(CharAt(row, col)));
  // For an all-blank row find_last_not_of returns npos, and npos + 1 is 0, so the whole text is
  // erased. Only 0x20 counts as blank; a zero byte is kept.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void Screen::Window(int x1, int y1, int x2, int y2) {
  // A rejected window leaves the old one, its cursor and the unfinished line as they were.
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > kColumns || y2 > kRows) return;
  win_x1_ = x1;
  win_y1_ = y1;
  win_x2_ = x2;
  win_y2_ = y2;
  cur_x_ = x1;
  cur_y_ = y1;
  unfinished_row_ = 0;
  after_cr_ = false;
  NotifyChanged();
}

void Screen::FillBlank(int row, int col1, int col2) {
  Settle();
  FillCells(video_.data(), row, col1, col2, text_attr_);
}

void Screen::ClrScr() {
  for (int row = win_y1_; row <= win_y2_; ++row) FillBlank(row, win_x1_, win_x2_);
  cur_x_ = win_x1_;
  cur_y_ = win_y1_;
  unfinished_row_ = 0;
  after_cr_ = false;
  NotifyChanged();
}

void Screen::ClrEol() {
  if (!HoldClrEol()) FillBlank(cur_y_, cur_x_, win_x2_);
  NotifyChanged();
}

void Screen::TextColor(uint8_t fg) { text_attr_ = (text_attr_ & 0x70) | (fg & 0x8F); }

void Screen::TextBackground(uint8_t bg) {
  text_attr_ = static_cast<uint8_t>((text_attr_ & 0x8F) | ((bg & 7) << 4));
}

void Screen::ScrollUp() {
  Settle();
  const int width = (win_x2_ - win_x1_ + 1) * 2;
  for (int row = win_y1_; row < win_y2_; ++row) {
    std::copy_n(video_.begin() + Offset(row + 1, win_x1_), width,
                video_.begin() + Offset(row, win_x1_));
  }
  FillBlank(win_y2_, win_x1_, win_x2_);
  if (unfinished_row_ == win_y1_) {
    unfinished_row_ = 0;
  } else if (unfinished_row_ > win_y1_ && unfinished_row_ <= win_y2_) {
    --unfinished_row_;
    if (line_start_row_ > win_y1_)
      --line_start_row_;  // a line taller than the window loses its top
  }
}

void Screen::NewLine() {
  if (cur_y_ < win_y2_) {
    ++cur_y_;
  } else {
    ScrollUp();
  }
}

void Screen::PutGlyph(uint8_t ch) {
  PutCell(cur_y_, cur_x_, ch, text_attr_);
  if (unfinished_row_ == 0) line_start_row_ = cur_y_;
  // Recorded before the wrap below, so that a scroll in NewLine can shift it along with the text.
  unfinished_row_ = cur_y_;
  if (++cur_x_ > win_x2_) {
    cur_x_ = win_x1_;
    NewLine();
  }
}

void Screen::Write(std::string_view cp437) {
  if (!Hold(cp437, nullptr)) Put(cp437, nullptr);
  NotifyChanged();
}

void Screen::WriteColoured(std::string_view cp437, const ColourTable& colours) {
  if (!Hold(cp437, &colours)) Put(cp437, &colours);
  NotifyChanged();
}

bool Screen::Hold(std::string_view cp437, const ColourTable* colours) {
  const size_t n = cp437.size();
  // Reaching the right edge wraps, so the text must end before it.
  if (n == 0 || cur_y_ < 1 || cur_y_ > kRows || cur_x_ < 1 || cur_x_ > win_x2_ ||
      win_x2_ > kColumns || static_cast<size_t>(win_x2_ - cur_x_) < n) {
    return false;
  }
  const uint8_t* p = reinterpret_cast<const uint8_t*>(cp437.data());
  if (HasLowByte(p, n) && !std::all_of(p, p + n, Ordinary)) return false;
  HeldText* last = held_count_ == 0 ? nullptr : &Held(held_count_ - 1);
  if (last == nullptr || last->clear_to != 0 || last->row != cur_y_ ||
      last->col + last->size != cur_x_ || last->colours != colours ||
      last->end_attr != text_attr_) {
    if (held_count_ == static_cast<int>(held_.size())) WriteHeld();
    last = &Held(held_count_++);
    last->row = cur_y_;
    last->col = cur_x_;
    last->size = 0;
    last->colours = colours;
    last->start_attr = text_attr_;
    last->clear_to = 0;
  }
  // The text ends before the right edge, so the row holds it.
  std::memcpy(last->bytes.data() + last->size, p, n);
  last->size += static_cast<int>(n);
  if (colours != nullptr) {
    for (size_t k = n; k-- > 0;) {
      if ((*colours)[p[k]] >= 0) {
        text_attr_ = Coloured(*colours, p[k], text_attr_);
        break;
      }
    }
  }
  last->end_attr = text_attr_;
  after_cr_ = false;
  if (unfinished_row_ == 0) line_start_row_ = cur_y_;
  unfinished_row_ = cur_y_;
  cur_x_ += static_cast<int>(n);
  return true;
}

bool Screen::HoldClrEol() {
  if (held_count_ == 0) return false;
  HeldText& last = Held(held_count_ - 1);
  if (last.clear_to != 0 || last.row != cur_y_ || last.col + last.size != cur_x_ ||
      cur_x_ > win_x2_) {
    return false;
  }
  last.clear_to = win_x2_;
  last.clear_attr = text_attr_;
  // The one before, wholly covered, is never seen.
  const HeldText& first = Held(0);
  if (held_count_ == 2 && first.row == last.row && first.col >= last.col &&
      first.LastCol() <= last.clear_to) {
    held_first_ ^= 1;
    held_count_ = 1;
  }
  return true;
}

void Screen::WriteHeld() const {
  for (int i = 0; i < held_count_; ++i) {
    const HeldText& h = Held(i);
    PutRun(&video_[Offset(h.row, h.col)], h.Text(), h.colours, h.start_attr);
    if (h.clear_to != 0) FillCells(video_.data(), h.row, h.col + h.size, h.clear_to, h.clear_attr);
  }
  held_count_ = 0;
}

void Screen::Put(std::string_view cp437, const ColourTable* colours) {
  Settle();
  const uint8_t* p = reinterpret_cast<const uint8_t*>(cp437.data());
  const size_t n = cp437.size();
  for (size_t i = 0; i < n;) {
    const uint8_t ch = p[i];
    // A run of ordinary characters up to the window's right edge goes straight into
    // the cells, as PutGlyph would put them one by one.
    if (Ordinary(ch) && cur_y_ >= 1 && cur_y_ <= kRows && cur_x_ >= 1 && cur_x_ <= win_x2_ &&
        win_x2_ <= kColumns) {
      const size_t room = std::min(static_cast<size_t>(win_x2_ - cur_x_ + 1), n - i);
      size_t run = 1;
      while (run < room && Ordinary(p[i + run])) ++run;
      text_attr_ =
          PutRun(&video_[Offset(cur_y_, cur_x_)], cp437.substr(i, run), colours, text_attr_);
      after_cr_ = false;
      if (unfinished_row_ == 0) line_start_row_ = cur_y_;
      unfinished_row_ = cur_y_;
      cur_x_ += static_cast<int>(run);
      i += run;
      if (cur_x_ > win_x2_) {
        cur_x_ = win_x1_;
        NewLine();
      }
      continue;
    }
    ++i;
    if (colours != nullptr) text_attr_ = Coloured(*colours, ch, text_attr_);
    const bool line_end = ch == '\n' && after_cr_;
    after_cr_ = ch == '\r';
    switch (ch) {
      case '\r':
        cur_x_ = win_x1_;
        break;
      case '\n':
        if (line_end) {
          for (ScreenObserver* o : observers_) o->LineEnded(*this, cur_y_);
          unfinished_row_ = 0;
        }
        NewLine();
        break;
      case 0x07:
        for (ScreenObserver* o : observers_) o->Tones(*this);
        break;
      case 0x08:
        if (cur_x_ > win_x1_) --cur_x_;
        break;
      default:
        PutGlyph(ch);
    }
  }
}

void Screen::WriteLn(std::string_view cp437) {
  // Text and line end go out in a single Write, so observers get one Changed call.
  std::string text(cp437);
  text += "\r\n";
  Write(text);
}

void Screen::SetBlink(bool on) {
  blink_ = on;
  NotifyChanged();
}

void Screen::SetCursorShape(int start, int end) {
  cursor_start_ = start;
  cursor_end_ = end;
  NotifyChanged();
}

void Screen::SetPalette(int index, Rgb rgb) {
  palette_[index & 255] = rgb;
  NotifyChanged();
}

void Screen::Tones() {
  for (ScreenObserver* o : observers_) o->Tones(*this);
}

void Screen::AddObserver(ScreenObserver* o) {
  if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) {
    observers_.push_back(o);
    if (o->WantsChanges()) ++change_observers_;
  }
}

void Screen::RemoveObserver(ScreenObserver* o) {
  const auto gone = std::remove(observers_.begin(), observers_.end(), o);
  if (gone != observers_.end() && o->WantsChanges()) --change_observers_;
  observers_.erase(gone, observers_.end());
}

void Screen::Present() { NotifyChanged(); }

bool Screen::PaletteShown() const {
  for (const ScreenObserver* o : observers_) {
    if (o->ShowsPalette(*this)) return true;
  }
  return false;
}

void Screen::TellChanged() {
  for (ScreenObserver* o : observers_) o->Changed(*this);
}

}  // namespace orv
