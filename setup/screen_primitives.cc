/*
 * Supplies the drawing and key reading that the editor's menus and lists are built on. Cell-level
 * drawing turns its positions into screen rows and columns and clips them there, while WriteAt and
 * the list rows go through the window's cursor. DrawFrame records its box in last_frame_ and
 * DimFrame later recolours that box, so only the latest frame can be dimmed, and it must be dimmed
 * before the next one is drawn. RunList joins the two halves, redrawing rows as ReadOneKey
 * delivers keys.
 */
#include "setup/screen_primitives.h"

#include "common/console_routines.h"
#include "common/fatal_error.h"

namespace orv::setup {

// Cells are set directly, so control codes appear as glyphs and text past the window's right edge
// is cut instead of wrapped. The cursor ends after the text but within the window: filling columns
// 28 to 65 gives x = 39, which is held at the width, 38.
void WriteGlyphs(Screen& screen, std::string_view cp437) {
  int row = screen.CursorRow(), col = screen.CursorCol();
  for (char c : cp437) {
    if (col > screen.WindMaxX()) break;
    screen.PutCell(row, col++, static_cast<uint8_t>(c), screen.TextAttr());
  }
  int x = col - screen.WindMinX() + 1;
  int width = screen.WindMaxX() - screen.WindMinX() + 1;
  screen.GotoXY(x > width ? width : x, row - screen.WindMinY() + 1);
  screen.Present();
}

namespace {

// The next key code. Once the input has closed no key will come: the editor ends on the
// fatal path, exit code 1, nothing saved.
uint8_t NextCode(Keyboard& keyboard) {
  const uint8_t code = keyboard.ReadKey();
  if (keyboard.InputClosed()) {
    throw FatalError{Status::Error(dos::kInvalidFunction), "input closed"};
  }
  return code;
}

}  // namespace

// Present comes first so that the user sees the pending drawing while the program waits. A zero
// code announces an extended key, whose own code follows in a second read.
int ReadOneKey(Screen& screen, Keyboard& keyboard) {
  screen.Present();
  uint8_t code = NextCode(keyboard);
  if (code != 0) return code;
  return ExtendedKey(NextCode(keyboard));
}

int ReadUpperKey(Screen& screen, Keyboard& keyboard) {
  int key = ReadOneKey(screen, keyboard);
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  return key;
}

// Cells off the screen are dropped silently, which lets shadows run past the edge.
void Primitives::PutCell(int row, int column, char ch, uint8_t attr) {
  int r = AbsRow(row), c = AbsCol(column);
  if (r < 1 || r > Screen::kRows || c < 1 || c > Screen::kColumns) return;
  screen_.PutCell(r, c, static_cast<uint8_t>(ch), attr);
}

void Primitives::FillAttr(int row, int column, int rows, int columns, uint8_t attr) {
  for (int r = row; r < row + rows; ++r) {
    for (int c = column; c < column + columns; ++c) {
      int ar = AbsRow(r), ac = AbsCol(c);
      if (ar < 1 || ar > Screen::kRows || ac < 1 || ac > Screen::kColumns) continue;
      screen_.PutCell(ar, ac, screen_.CharAt(ar, ac), attr);
    }
  }
  screen_.Present();
}

void Primitives::FillChars(int row, int column, int rows, int count, char ch, uint8_t attr) {
  for (int r = row; r < row + rows; ++r) {
    for (int c = column; c < column + count; ++c) PutCell(r, c, ch, attr);
  }
  screen_.Present();
}

void Primitives::WriteAt(int row, int column, uint8_t attr, std::string_view text) {
  uint8_t saved = screen_.TextAttr();
  screen_.GotoXY(column, row);
  screen_.SetTextAttr(attr);
  screen_.Write(text);
  screen_.SetTextAttr(saved);
}

void Primitives::DrawFrame(int row, int column, int rows, int columns, uint8_t frame_attr,
                           uint8_t inside_attr, int style, bool clear) {
  last_frame_ = {row, column, rows, columns};
  if (rows < 2 || columns < 2) return;
  // A style outside 1 to 4 falls back to style 1. Each style string holds the top-left, top-right,
  // bottom-left and bottom-right corners, then the horizontal and the vertical line.
  const char* ch = kFrameStyles[(style >= 1 && style <= 4 ? style : 1) - 1];
  int bottom = row + rows - 1, right = column + columns - 1;
  // Cells are written directly, so the bottom-right corner never scrolls the window.
  PutCell(row, column, ch[0], frame_attr);
  FillChars(row, column + 1, 1, columns - 2, ch[4], frame_attr);
  PutCell(row, right, ch[1], frame_attr);
  for (int r = row + 1; r < bottom; ++r) {
    PutCell(r, column, ch[5], frame_attr);
    PutCell(r, right, ch[5], frame_attr);
  }
  PutCell(bottom, column, ch[2], frame_attr);
  FillChars(bottom, column + 1, 1, columns - 2, ch[4], frame_attr);
  PutCell(bottom, right, ch[3], frame_attr);
  if (clear) FillChars(row + 1, column + 1, rows - 2, columns - 2, ' ', inside_attr);
  screen_.GotoXY(1, 1);
  screen_.Present();
}

void Primitives::ShadowedFrame(int row, int column, int rows, int columns) {
  // The shadow lies one row down and two columns right. The frame, drawn after it, covers the
  // shared part and leaves a strip on the right and bottom.
  FillAttr(row + 1, column + 2, rows, columns, colour::kShadow);
  DrawFrame(row, column, rows, columns, colour::kFrame, colour::kInside, kEditorFrameStyle, true);
}

void Primitives::DimFrame() {
  const FrameBox& f = last_frame_;
  if (f.rows < 1 || f.columns < 1) return;
  FillAttr(f.row, f.column, 1, f.columns, colour::kDimmed);
  FillAttr(f.row + f.rows - 1, f.column, 1, f.columns, colour::kDimmed);
  FillAttr(f.row, f.column, f.rows, 1, colour::kDimmed);
  FillAttr(f.row, f.column + f.columns - 1, f.rows, 1, colour::kDimmed);
}

void Primitives::ColourWriteBright(std::string_view text) {
  // Starting at -2 makes the first character with a class of 0 or more set a colour; characters
  // with a negative class keep the colour in force.
  int last_class = -2;
  for (char c : text) {
    int cls = ColourClass(static_cast<uint8_t>(c));
    uint8_t u = static_cast<uint8_t>(c);
    // High characters show dark blue here, where the plain writer uses light blue.
    if (cls >= 0 && u >= 0x80) cls = 1;
    if (cls >= 0 && cls != last_class) {
      screen_.TextColor(static_cast<uint8_t>(cls | 0x80));
      last_class = cls;
    }
    screen_.Write(std::string_view(&c, 1));
  }
}

void Primitives::HideCursor() { screen_.SetCursorShape(0x20, 0); }

void Primitives::RestoreCursor() { screen_.SetCursorShape(6, 7); }

void Primitives::SetBlink(bool on) { screen_.SetBlink(on); }

void Primitives::SetTextMode() {
  // ClrScr fills the active window with the current attribute, so both are set before it.
  screen_.Window(1, 1, Screen::kColumns, Screen::kRows);
  screen_.SetTextAttr(0x07);
  screen_.ClrScr();
  screen_.SetCursorShape(6, 7);
  screen_.SetBlink(true);
}

namespace {

void DrawListRow(Primitives& prim, const std::vector<std::string>& items, const ListLayout& list,
                 int item, bool highlighted) {
  int row = list.first_row + item - 1;
  Screen& screen = prim.screen();
  uint8_t saved = screen.TextAttr();
  screen.GotoXY(list.column, row);
  // The text is written in the normal attribute and the bar laid over it. Taking the highlight
  // away is only this rewrite, so an item's text must cover the highlight's columns or part of the
  // bar would stay.
  screen.SetTextAttr(list.normal_attr);
  WriteGlyphs(screen, items[item - 1]);
  screen.SetTextAttr(saved);
  if (highlighted) {
    prim.FillAttr(row, list.highlight_column, 1, list.highlight_width, list.highlight_attr);
  }
}

}  // namespace

// Items count from 1, so 0 is free to mean Esc or an empty list. A starting item out of range
// becomes 1, and the arrows wrap at both ends.
int RunList(Primitives& prim, Keyboard& keyboard, int highlighted,
            const std::vector<std::string>& items, const ListLayout& list) {
  int count = static_cast<int>(items.size());
  if (count == 0) return 0;
  if (highlighted < 1 || highlighted > count) highlighted = 1;
  for (int i = 1; i <= count; ++i) DrawListRow(prim, items, list, i, i == highlighted);
  for (;;) {
    int key = ReadOneKey(prim.screen(), keyboard);
    int next = highlighted;
    if (key == ExtendedKey(key::kUp)) {
      next = highlighted == 1 ? count : highlighted - 1;
    } else if (key == ExtendedKey(key::kDown)) {
      next = highlighted == count ? 1 : highlighted + 1;
    } else if (key == key::kEnter || key == ' ') {
      return highlighted;
    } else if (key == key::kEsc) {
      return 0;
    }
    if (next != highlighted) {
      DrawListRow(prim, items, list, highlighted, false);
      highlighted = next;
      DrawListRow(prim, items, list, highlighted, true);
    }
  }
}

}  // namespace orv::setup
