#include "setup/line_edit.h"

#include <algorithm>

#include "setup/screen_primitives.h"

namespace orv::setup {
namespace {

class LineEditor {
 public:
  LineEditor(Screen& screen, const std::string& text, const LineEditStyle& style)
      : screen_(screen), style_(style), text_(text) {
    origin_x_ = screen.WhereX();
    origin_y_ = screen.WhereY();
    pos_ = Length() + 1;
    Scroll();
    screen_.TextColor(style_.fill_colour);
    WriteGlyphs(screen_, std::string(style_.max_length, style_.fill));
    screen_.GotoXY(origin_x_, origin_y_);
    screen_.TextColor(style_.text_colour);
    WriteGlyphs(screen_, Shown());
    PlaceCursor();
  }

  const std::string& text() const { return text_; }

  // Handles one key; false when the key ends the edit (Enter or Esc).
  bool Handle(int key) {
    switch (key) {
      case key::kEnter:
      case key::kEsc:
        return false;
      case ExtendedKey(key::kLeft):
        if (pos_ > 1) --pos_;
        break;
      case ExtendedKey(key::kRight):
        if (pos_ <= Length()) ++pos_;
        break;
      case ExtendedKey(key::kHome):
        pos_ = 1;
        break;
      case ExtendedKey(key::kEnd):
        pos_ = Length() + 1;
        break;
      case ExtendedKey(key::kDelete):
        if (pos_ <= Length()) {
          text_.erase(pos_ - 1, 1);
          RedrawFrom(pos_);
        }
        break;
      case key::kBackspace:
        if (pos_ > 1) {
          text_.erase(pos_ - 2, 1);
          --pos_;
          RedrawFrom(pos_);
        }
        break;
      case key::kCtrlY:
        text_.clear();
        pos_ = 1;
        RedrawFrom(1);
        break;
      default:
        if (key >= 28 && key <= 255) Insert(static_cast<char>(key));
        break;  // other control codes and extended keys are ignored
    }
    const int view = view_;
    Scroll();
    if (view != view_ || Length() > style_.max_length) RedrawFrom(view_ + 1);
    PlaceCursor();
    return true;
  }

 private:
  int Length() const { return static_cast<int>(text_.size()); }

  void Insert(char c) {
    // A full field ignores the key; nothing is pushed out at the end.
    if (Length() >= style_.max_length) return;
    text_.insert(text_.begin() + (pos_ - 1), c);
    RedrawFrom(pos_);
    ++pos_;
  }

  // A text longer than the field (a value stored by other means) is kept whole and
  // shown through the field's width, scrolled so that the cursor stays inside it.
  void Scroll() {
    if (Length() <= style_.max_length) {
      view_ = 0;
      return;
    }
    if (pos_ - 1 < view_) view_ = pos_ - 1;
    if (pos_ - view_ > style_.max_length) view_ = pos_ - style_.max_length;
  }

  // The part of the text in the field. A key that shortened the text is drawn before
  // Scroll moves the view back, so the view may lie past the text's end for a moment.
  std::string Shown() const {
    return text_.substr(std::min<size_t>(view_, text_.size()), style_.max_length);
  }

  // The text from position p to the field's end, then fill characters to the field's end.
  void RedrawFrom(int p) {
    const std::string shown = Shown();
    const size_t from = std::min<size_t>(std::max(p - 1 - view_, 0), shown.size());
    screen_.GotoXY(origin_x_ + static_cast<int>(from), origin_y_);
    screen_.TextColor(style_.text_colour);
    WriteGlyphs(screen_, shown.substr(from));
    screen_.TextColor(style_.fill_colour);
    WriteGlyphs(screen_, std::string(style_.max_length - shown.size(), style_.fill));
  }

  void PlaceCursor() { screen_.GotoXY(origin_x_ + pos_ - 1 - view_, origin_y_); }

  Screen& screen_;
  const LineEditStyle& style_;
  std::string text_;
  int origin_x_ = 1, origin_y_ = 1;
  int pos_ = 1;
  int view_ = 0;  // characters scrolled out at the left
};

}  // namespace

bool LineEdit(Screen& screen, Keyboard& keyboard, std::string* text, const LineEditStyle& style) {
  LineEditor editor(screen, *text, style);
  int key;
  do {
    key = ReadOneKey(screen, keyboard);
  } while (editor.Handle(key));
  screen.TextBackground(0);
  // The variable still holds the key that ended the loop, which tells Enter from Esc.
  if (key != key::kEnter) return false;
  *text = editor.text();
  return true;
}

}  // namespace orv::setup
