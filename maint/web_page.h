// The web forms of a bulletin, made from the page a terminal shows of it: an HTML page
// in UTF-8 that looks like the terminal (a black, fixed-width block of 80 columns, the
// 16 colours of the DOS screen, bold as the bright colour, blink as a CSS animation;
// no script), and the same text alone in UTF-8. Every glyph is its CP437 character's
// Unicode form, and every character of the text is escaped as HTML text, so no byte of
// a name or a log can become markup.
#pragma once

#include <string>

#include "maint/terminal_page.h"

namespace orv {

// `title` is CP437 text, shown as the page's title.
std::string HtmlPage(const TerminalPage& page, const std::string& title);

// The rows of the page without their trailing blanks, each ended with LF.
std::string TextPage(const TerminalPage& page);

}  // namespace orv
