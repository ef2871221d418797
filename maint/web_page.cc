/*
 * Turns a finished TerminalPage into an HTML document or plain UTF-8 text, only reading the page.
 * For HTML, neighbouring cells of equal attribute become one span whose class names, from Classes,
 * must match the rules Style writes. The title and the cell text pass through Cp437ToUtf8 and then
 * AppendEscaped, so markup characters in a bulletin stay text.
 */
#include "maint/web_page.h"

#include <string_view>

#include "platform/screen.h"

namespace orv {
namespace {

// The colours of the DOS text screen, in attribute order.
constexpr const char* kColours[16] = {"#000", "#00a", "#0a0", "#0aa", "#a00", "#a0a",
                                      "#a50", "#aaa", "#555", "#55f", "#5f5", "#5ff",
                                      "#f55", "#f5f", "#ff5", "#fff"};

// There is no .b0 rule because Classes leaves out a black background; pre supplies it, along with
// the light grey of colour 7.
std::string Style() {
  std::string css =
      "body{margin:0;background:#000}"
      "pre{margin:0;padding:8px;width:80ch;font:16px/1 \"DejaVu Sans Mono\",\"Liberation "
      "Mono\",\"Courier New\",monospace;color:#aaa;background:#000;white-space:pre}";
  for (int i = 0; i < 16; ++i) css += ".f" + std::to_string(i) + "{color:" + kColours[i] + "}";
  for (int i = 1; i < 8; ++i) {
    css += ".b" + std::to_string(i) + "{background:" + kColours[i] + "}";
  }
  css += ".k{animation:k 1s steps(1,end) infinite}@keyframes k{50%{color:transparent}}";
  return css;
}

// Working byte by byte is sound in UTF-8, where the bytes of a multi-byte character are all 0x80
// or above and match no case here.
void AppendEscaped(std::string_view utf8, std::string* out) {
  for (char c : utf8) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '"':
        *out += "&quot;";
        break;
      default:
        out->push_back(c);
    }
  }
}

std::string Glyph(uint8_t glyph) {
  return Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&glyph), 1));
}

// The classes of an attribute; empty for light grey on black.
std::string Classes(uint8_t attr) {
  // For example, 0x9E gives "f14 b1 k": yellow on blue, blinking.
  std::string c;
  if ((attr & 0x0F) != 0x07) c = "f" + std::to_string(attr & 0x0F);
  if ((attr & 0x70) != 0) c += (c.empty() ? "b" : " b") + std::to_string((attr >> 4) & 7);
  if ((attr & 0x80) != 0) c += c.empty() ? "k" : " k";
  return c;
}

// The cells up to the last one that shows anything: a blank on black shows nothing.
size_t ShownCells(const std::vector<PageCell>& row) {
  // Trailing blanks on a coloured background are kept, since they are visible as a bar.
  size_t n = row.size();
  while (n > 0 && row[n - 1].glyph == ' ' && (row[n - 1].attr & 0x70) == 0) --n;
  return n;
}

void AppendRow(const std::vector<PageCell>& row, std::string* out) {
  const size_t n = ShownCells(row);
  size_t i = 0;
  while (i < n) {
    const uint8_t attr = row[i].attr;
    std::string run;
    // The first cell always matches its own attribute, so i advances and the outer loop ends.
    for (; i < n && row[i].attr == attr; ++i) run += Glyph(row[i].glyph);
    const std::string classes = Classes(attr);
    if (classes.empty()) {
      AppendEscaped(run, out);
      continue;
    }
    *out += "<span class=\"" + classes + "\">";
    AppendEscaped(run, out);
    *out += "</span>";
  }
}

}  // namespace

std::string HtmlPage(const TerminalPage& page, const std::string& title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width\">\n<title>";
  AppendEscaped(Cp437ToUtf8(title), &out);
  // An HTML parser drops a newline directly after the pre tag; the one written here is lost in
  // place of an empty first row.
  out += "</title>\n<style>" + Style() + "</style>\n</head>\n<body>\n<pre>\n";
  for (const std::vector<PageCell>& row : page.rows()) {
    AppendRow(row, &out);
    out += "\n";
  }
  out += "</pre>\n</body>\n</html>\n";
  return out;
}

std::string TextPage(const TerminalPage& page) {
  std::string out;
  for (const std::vector<PageCell>& row : page.rows()) {
    std::string cells;
    // Attributes are ignored here, so trailing blanks go even where the HTML page keeps them for
    // their background.
    for (const PageCell& cell : row) cells.push_back(static_cast<char>(cell.glyph));
    while (!cells.empty() && (cells.back() == ' ' || cells.back() == '\0')) cells.pop_back();
    // An empty row still gives a line feed, which keeps the bulletin's vertical spacing.
    out += Cp437ToUtf8(cells) + "\n";
  }
  return out;
}

}  // namespace orv
