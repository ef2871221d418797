// The editor's drawing primitives over the emulated text screen: attributes, cell fills,
// frames with their "last frame" memory, the bright-background colour writer, cursor
// shapes, blink and video mode, key reading, and the selection list. Positions are
// (row, column), 1-based and relative to the current text window, which is the whole
// screen whenever frames and shadows are drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace orv::setup {

// Named attributes of the editor's screens.
namespace colour {
inline constexpr uint8_t kShadow = 0x08;       // dark grey on black
inline constexpr uint8_t kFrame = 0x0B;        // light cyan on black
inline constexpr uint8_t kInside = 0x0F;       // white on black
inline constexpr uint8_t kDimmed = 0x01;       // blue on black
inline constexpr uint8_t kTitle = 0x1E;        // yellow on blue
inline constexpr uint8_t kHighlight = 0x1B;    // light cyan on blue
inline constexpr uint8_t kBar = 0x1F;          // white on blue
inline constexpr uint8_t kBarSelected = 0x3B;  // light cyan on cyan
}  // namespace colour

// CP437 bytes the screens use.
inline constexpr char kFillChar = '\xB0';   // ░
inline constexpr char kMiddleDot = '\xFA';  // ·

constexpr uint8_t MakeAttr(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>(background * 16 + foreground);
}

// Frame styles: top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
inline constexpr char kFrameStyles[4][7] = {
    "\xC9\xBB\xC8\xBC\xCD\xBA",
    "\xD5\xB8\xD4\xBE\xCD\xB3",
    "\xDA\xBF\xC0\xD9\xC4\xB3",
    "\xD6\xB7\xD3\xBD\xC4\xBA",
};
inline constexpr int kEditorFrameStyle = 1;

struct FrameBox {
  int row = 0, column = 0, rows = 0, columns = 0;
};

// Key codes as one number: an ordinary key is its code, an extended key 256 + its scan
// code, so both bytes of an extended key are always consumed together.
inline constexpr int kExtended = 256;
constexpr int ExtendedKey(uint8_t scan) { return kExtended + scan; }

// Writes the bytes at the cursor as glyphs in the text attribute (control bytes too, so
// names from files never move the cursor) and leaves the cursor after them; nothing is
// written past the window's right edge.
void WriteGlyphs(Screen& screen, std::string_view cp437);

// Shows the model, then reads one key (both bytes of an extended one).
int ReadOneKey(Screen& screen, Keyboard& keyboard);
// The same, with an ordinary key converted to upper case.
int ReadUpperKey(Screen& screen, Keyboard& keyboard);

class Primitives {
 public:
  explicit Primitives(Screen& screen) : screen_(screen) {}

  Screen& screen() { return screen_; }
  const FrameBox& last_frame() const { return last_frame_; }

  // Re-colours the cells of the rectangle, keeping their characters.
  void FillAttr(int row, int column, int rows, int columns, uint8_t attr);
  // On each of the rows, from the column, `count` times the character in the attribute.
  void FillChars(int row, int column, int rows, int count, char ch, uint8_t attr);
  // Writes the text at the position in the attribute; the text attribute is kept.
  void WriteAt(int row, int column, uint8_t attr, std::string_view text);
  // A frame of the style; the inside cleared to blanks in inside_attr when `clear`.
  // Always becomes the last frame, even when too small to draw (rows or columns < 2).
  void DrawFrame(int row, int column, int rows, int columns, uint8_t frame_attr,
                 uint8_t inside_attr, int style, bool clear);
  // A shadow one row lower and two columns right of a box of the size, then the box in
  // the editor's frame colours, cleared.
  void ShadowedFrame(int row, int column, int rows, int columns);
  // The border of the last frame in blue on black, characters kept.
  void DimFrame();
  // Writes text at the cursor coloured by character class with bit 7 set (a bright
  // background while blink is off); background bits 4-6 stay.
  void ColourWriteBright(std::string_view text);

  void HideCursor();
  void RestoreCursor();
  void SetBlink(bool on);
  int GetVideoMode() const { return kColourText; }
  // Video mode 3: whole-screen window, grey on black, cleared, DOS cursor, blinking.
  void SetTextMode();

  static constexpr int kColourText = 3;

 private:
  int AbsRow(int row) const { return screen_.WindMinY() + row - 1; }
  int AbsCol(int column) const { return screen_.WindMinX() + column - 1; }
  void PutCell(int row, int column, char ch, uint8_t attr);  // window-relative, clipped

  Screen& screen_;
  FrameBox last_frame_;
};

struct ListLayout {
  int column = 1, first_row = 1;
  int highlight_column = 1, highlight_width = 1;
  uint8_t normal_attr = colour::kInside, highlight_attr = colour::kHighlight;
};

// The selection list: items on consecutive rows, Up/Down with wrap-around, Enter or
// Space returns the highlighted item (1-based), Esc returns 0. Keys are read directly,
// without the colour pulse.
int RunList(Primitives& prim, Keyboard& keyboard, int highlighted,
            const std::vector<std::string>& items, const ListLayout& list);

}  // namespace orv::setup
