// The one line editor behind every value typed in the editor: insert-only editing of a
// copy of the text at the cursor, inside a field of fill characters.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace orv::setup {

struct LineEditStyle {
  char fill = '\xB0';
  int max_length = 58;
  uint8_t text_colour = 11;
  uint8_t fill_colour = 9;
};

// Edits at the current cursor position on the current background colour. Enter puts
// the edited text into *text and returns true; Esc leaves *text as it was and returns
// false. Either way the background colour is black afterwards.
bool LineEdit(Screen& screen, Keyboard& keyboard, std::string* text, const LineEditStyle& style);

}  // namespace orv::setup
