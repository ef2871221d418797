// A bulletin's bytes, arbitrary, played onto the terminal page in pieces and made into
// its web forms: the page keeps to 80 columns and its row limit, the only markup in the
// page's body is the colour spans it writes itself, and the text form holds a line per
// row.
//   input: the bulletin; each separator splits it into two writes
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "maint/terminal_page.h"
#include "maint/web_page.h"

using namespace orv;

namespace {

void CheckBody(const std::string& html) {
  const size_t open = html.find("<pre>\n");
  const size_t close = html.rfind("</pre>");
  FUZZ_CHECK(open != std::string::npos && close != std::string::npos && open < close);
  const std::string_view body(html.data() + open + 6, close - open - 6);
  for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
    const std::string_view tag = body.substr(at);
    FUZZ_CHECK(tag.starts_with("<span class=\"") || tag.starts_with("</span>"));
  }
  FUZZ_CHECK(html.find("<script") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  TerminalPage page;
  size_t from = 0;
  for (size_t cut; (cut = input.find(fuzz::kSeparator, from)) != std::string::npos;) {
    page.Write(std::string_view(input).substr(from, cut - from));
    from = cut + fuzz::kSeparator.size();
  }
  page.Write(std::string_view(input).substr(from));
  FUZZ_CHECK(page.rows().size() <= static_cast<size_t>(TerminalPage::kMaxRows));
  for (const auto& row : page.rows()) {
    FUZZ_CHECK(row.size() <= static_cast<size_t>(TerminalPage::kColumns));
  }
  CheckBody(HtmlPage(page, input.substr(0, 60)));
  const std::string text = TextPage(page);
  FUZZ_CHECK(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) == page.rows().size());
  return 0;
}
