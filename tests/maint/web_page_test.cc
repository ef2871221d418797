/*
 * Feeds raw terminal bytes to a TerminalPage and compares the HTML and plain-text forms made from
 * it. Html() goes from bytes to a whole document and Body() cuts out the part between the pre
 * tags, so expected strings hold only screen content. The tests cover escaping, glyph and colour
 * mapping, the document frame and the UTF-8 text form.
 */
#include "maint/web_page.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

const std::string kEsc = "\x1B[";

std::string Html(const std::string& bytes, const std::string& title = "T") {
  TerminalPage page;
  page.Write(bytes);
  return HtmlPage(page, title);
}

// The page's <pre> content.
std::string Body(const std::string& html) {
  // Six is the length of "<pre>\n". The cut ends at the first closing tag, so an unescaped one in
  // the text would shorten the result.
  const size_t from = html.find("<pre>\n") + 6;
  return html.substr(from, html.find("</pre>") - from);
}

TEST(WebPageTest, EveryByteOfTheTextIsTextNotMarkup) {
  const std::string hostile = "</pre><script>alert(\"x\")</script>&amp;<!--";
  const std::string html = Html(hostile + "\r\n", "<b>" + hostile);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(html.find("<!--"), std::string::npos);
  EXPECT_EQ(Body(html),
            "&lt;/pre&gt;&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;amp;&lt;!--\n");
  EXPECT_NE(html.find("<title>&lt;b&gt;&lt;/pre&gt;"), std::string::npos);
}

// Bold adds 8 to a foreground: 1;33 gives f14, yellow being 6 in this order. Trailing blanks
// survive only where a background colours them.
TEST(WebPageTest, GlyphsAsUnicodeAndColoursAsClasses) {
  struct Case {
    std::string bytes;
    std::string body;
  } cases[] = {
      {"\xC9\xCD\xBB \x01\x1B"
       "x\xFA",
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x98\xBA\xE2\x86\x90x\xC2\xB7\n"},
      {kEsc + "1;33mHi" + kEsc + "0m there", "<span class=\"f14\">Hi</span> there\n"},
      {kEsc + "5;44mX", "<span class=\"b1 k\">X</span>\n"},
      {kEsc + "0;30;47mX", "<span class=\"f0 b7\">X</span>\n"},
      {"a   " + kEsc + "44m  " + kEsc + "0m   \r\n", "a   <span class=\"b1\">  </span>\n"},
      {"ab\r\n\r\ncd", "ab\n\ncd\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(Html(c.bytes)), c.body) << c.bytes;
}

TEST(WebPageTest, APageOfItsOwn) {
  const std::string html = Html("x");
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0),
            0u);
  EXPECT_NE(html.find("width:80ch"), std::string::npos);
  EXPECT_NE(html.find("@keyframes k"), std::string::npos);
  EXPECT_EQ(html.find("script"), std::string::npos);
  EXPECT_TRUE(html.ends_with("</pre>\n</body>\n</html>\n"));
}

TEST(WebPageTest, TextFormInUtf8WithoutTrailingBlanks) {
  TerminalPage page;
  page.Write(kEsc + "1;34m \xC9\xCD\xBB   \r\n" + kEsc + "44m  " + kEsc + "0m\r\n ok" + kEsc +
             "10C\r\n");
  EXPECT_EQ(TextPage(page), " \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\n ok\n");
}

}  // namespace
}  // namespace orv
