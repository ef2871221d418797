// The web forms of the sample installation's bulletins in a real browser: headless
// Chromium shows each page (a screenshot of the ANSI ones), and the text of the page it
// built is the plain bulletin's; HTML Tidy finds nothing to report in any page; a
// caller whose name is markup shows as that text. Without ORVN_WEB nothing is written.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/host_peer.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"

namespace orv::e2e {
namespace {

const char kHostileName[] = "</pre><script>x()</script>";  // cut to 22 by the template
const char kHostileCity[] = "<b>&amp;Town</b>";
const char kHostileSystem[] = "<img src=x onerror=y>";

// Chromium's options for one quick headless page, with a profile of its own.
std::vector<std::string> BrowserArgs(const std::string& profile) {
  std::vector<std::string> args = {"--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile};
  if (geteuid() == 0) args.push_back("--no-sandbox");  // Chromium refuses root otherwise
  return args;
}

std::string Decoded(const std::string& html) {
  std::string text;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      i = html.find('>', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (html[i] == '&') {
      const size_t end = html.find(';', i);
      const std::string entity = html.substr(i + 1, end - i - 1);
      text += entity == "lt"     ? "<"
              : entity == "gt"   ? ">"
              : entity == "amp"  ? "&"
              : entity == "quot" ? "\""
              : entity == "nbsp" ? " "
                                 : "?";
      i = end;
      continue;
    }
    text.push_back(html[i]);
  }
  return text;
}

// The text of the page as the browser built it: its <pre>, without tags.
std::string PageText(const std::string& dom) {
  const size_t open = dom.find("<pre>");
  const size_t close = dom.find("</pre>");
  if (open == std::string::npos || close == std::string::npos) return "(no pre in " + dom + ")";
  std::string text = Decoded(dom.substr(open + 5, close - open - 5));
  if (!text.empty() && text[0] == '\n') text.erase(0, 1);
  return text;
}

// The lines of a CP437 bulletin in UTF-8.
std::vector<std::string> Utf8Lines(const std::string& cp437) {
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(cp437)) lines.push_back(Utf8(line));
  return lines;
}

// Lines without their trailing blanks.
std::vector<std::string> Trimmed(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::string l : lines) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out.push_back(l);
  }
  return out;
}

bool IsPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0; }

TEST(OrvaneWebTest, BulletinPagesInABrowserShowThePlainBulletinsText) {
  std::string chromium, tidy;
  REQUIRE_PEER_PROGRAM(chromium, "chromium", "chromium");
  REQUIRE_PEER_PROGRAM(tidy, "tidy", "tidy");
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  fixture::WriteCalls(inst.Host("RA/LASTCALL.BBS"),
                      {{.name = "John Smith", .city = "Amsterdam", .baud = 28800},
                       {.name = kHostileName, .city = kHostileCity, .baud = 33600}});
  fixture::WriteInbound(inst.Host("FD/INBOUND.HIS"),
                        {{.name = "Fido Hub Europe", .year = 1996, .month = 7, .day = 18},
                         {.name = kHostileSystem, .year = 1996, .month = 7, .day = 18}});
  inst.Write("WEB/.keep", "");
  ProgramResult r = inst.Orvane({"/C", "/I"}, {"ORVN=C:\\BBS", "ORVN_WEB=C:\\WEB"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  const std::vector<std::string> pages = {"OVCALL.ANS", "OVCALL.ASC", "FDCALL.ANS", "FDCALL.ASC"};
  // Every page and two screenshots at once, each browser with its own profile.
  std::vector<std::unique_ptr<ChildProgram>> browsers;
  const std::vector<std::string> env = {"HOME=" + inst.root(), "PATH=/usr/bin:/bin"};
  for (size_t i = 0; i < pages.size(); ++i) {
    std::vector<std::string> args = BrowserArgs(inst.root() + "/profile" + std::to_string(i));
    args.push_back("--dump-dom");
    args.push_back("file://" + inst.Host("WEB/" + pages[i] + ".html"));
    browsers.push_back(std::make_unique<ChildProgram>(chromium, args, env, inst.root()));
  }
  for (const std::string page : {"OVCALL.ANS", "FDCALL.ANS"}) {
    std::vector<std::string> args = BrowserArgs(inst.root() + "/shot-" + page);
    args.push_back("--window-size=800,400");
    args.push_back("--screenshot=" + inst.root() + "/" + page + ".png");
    args.push_back("file://" + inst.Host("WEB/" + page + ".html"));
    browsers.push_back(std::make_unique<ChildProgram>(chromium, args, env, inst.root()));
  }
  std::vector<ProgramResult> shown;
  for (auto& b : browsers) shown.push_back(b->Wait());

  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i]);
    EXPECT_EQ(shown[i].exit_code, 0) << shown[i].err;
    const std::string& dom = shown[i].out;
    EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<img"), std::string::npos) << dom;
    const std::string hostile =
        pages[i][0] == 'O' ? std::string(kHostileName).substr(0, 22) : std::string(kHostileSystem);
    EXPECT_NE(PageText(dom).find(hostile), std::string::npos) << dom;
    // The plain form's web page reads as the plain bulletin; the ANSI form's lists the
    // same entries; the text form holds what the page shows.
    const std::vector<std::string> page_lines = Trimmed(SplitLines(PageText(dom)));
    const std::string bulletin = inst.Read("RA/TXT/" + pages[i]);
    EXPECT_EQ(Trimmed(SplitLines(inst.Read("WEB/" + pages[i] + ".txt"))), page_lines);
    if (pages[i].ends_with(".ASC")) {
      EXPECT_EQ(page_lines, Trimmed(Utf8Lines(bulletin)));
    } else {
      const std::string plain = inst.Read("RA/TXT/" + pages[i].substr(0, 7) + "ASC");
      int entries = 0;
      for (const std::string& line : Trimmed(Utf8Lines(plain))) {
        if (line.rfind("   ", 0) != 0 || line.size() < 4 || line[3] < '1' || line[3] > '9')
          continue;
        ++entries;
        EXPECT_NE(std::find(page_lines.begin(), page_lines.end(), line), page_lines.end()) << line;
      }
      EXPECT_EQ(entries, 2);
    }
    // HTML Tidy: no error and no warning.
    ProgramResult t =
        RunProgram(tidy, {"-q", "-e", "-utf8", inst.Host("WEB/" + pages[i] + ".html")}, env, ".");
    EXPECT_EQ(t.exit_code, 0) << t.out << t.err;
  }
  for (size_t i = pages.size(); i < shown.size(); ++i) EXPECT_EQ(shown[i].exit_code, 0);
  for (const std::string page : {"OVCALL.ANS", "FDCALL.ANS"}) {
    std::ifstream in(inst.root() + "/" + page + ".png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(IsPng(png)) << page;
  }
}

TEST(OrvaneWebTest, OffWithoutTheVariable) {
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  inst.Write("WEB/.keep", "");
  ProgramResult r = inst.Orvane({"/C", "/I"}, {"ORVN=C:\\BBS"});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_FALSE(inst.Exists("WEB/OVCALL.ANS.html"));
  EXPECT_FALSE(inst.Exists("WEB/FDCALL.ASC.txt"));
  EXPECT_TRUE(inst.Exists("RA/TXT/OVCALL.ANS"));
}

TEST(OrvaneWebTest, AMissingWebDirectoryIsNamedAndTheBulletinsStillWritten) {
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  ProgramResult r = inst.Orvane({"/C", "/I"}, {"ORVN=C:\\BBS", "ORVN_WEB=C:\\NOWEB"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Web page not written"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("C:\\NOWEB\\OVCALL.ANS.html"), std::string::npos) << r.out;
  EXPECT_TRUE(inst.Exists("RA/TXT/FDCALL.ASC"));
  EXPECT_NE(r.out.find("All Done!"), std::string::npos);
}

}  // namespace
}  // namespace orv::e2e
