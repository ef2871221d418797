/*
 * Checks how bulletin templates are expanded: Ctrl-K and a letter stand for a field, and a run of
 * pad characters after the letter sets its width and alignment. The fixture fills one caller
 * record and one inbound entry, and both are passed to each expansion with a list number, because
 * either kind of bulletin can show fields of the other's record. The kind decides only which codes
 * give output and where some values come from. WriteField, which formats a single value, is also
 * tested on its own.
 */
#include "maint/bulletin_template.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/fixture/installation.h"

namespace orv {
namespace {

const std::string kK = "\x0B";

std::string Pads(char pad, int n) { return std::string(static_cast<size_t>(n), pad); }

class BulletinTemplateTest : public ::testing::Test {
 protected:
  BulletinTemplateTest() {
    config_.SetBbsName("Harbour Light BBS");
    config_.SetSysOpName("Gerrit Vandenberg");
    call_ = fixture::MakeCall({.name = "Ann Jansen",
                               .node = 3,
                               .handle = "AJ",
                               .city = "Hoogezand-Sappemeer North",
                               .baud = 28800,
                               .count = 70123,
                               .log_on = "08:15",
                               .log_off = "08:40"});
    inbound_ = FrontDoorEntry(fixture::MakeInbound({.name = "Fido Hub Europe",
                                                    .year = 1996,
                                                    .month = 7,
                                                    .day = 18,
                                                    .hour = 7,
                                                    .minute = 5,
                                                    .zone = 2,
                                                    .net = 280,
                                                    .node = 12,
                                                    .text = "ARCmail",
                                                    .number90 = 3,
                                                    .received = 1234567,
                                                    .sent = 70000,
                                                    .number100 = 65535}));
  }
  // The list number is what code A prints, 7 unless a test passes another.
  std::string Expand(BulletinKind kind, const std::string& tmpl, uint16_t list_number = 7) {
    std::string out;
    ExpandTemplate(kind, tmpl, {config_, call_, inbound_, list_number}, &out);
    return out;
  }

  ConfigRecord config_;
  CallRecord call_;
  InboundEntry inbound_;
};

struct Case {
  const char* what;
  std::string tmpl;
  std::string out;
};

// The width is the pad run plus two, for the Ctrl-K and the letter, so a field takes the same room
// in the template as in the output: 18 pads make 20 columns. A backslash aligns left, a slash
// right and a bar centres, with the last pad of a mixed run deciding. A value that is too long
// loses its end under all three alignments. With no pads the value is written whole.
TEST_F(BulletinTemplateTest, PadRunsSetWidthAlignmentAndCut) {
  // The case with other bytes gives its length of 11 outright, because a plain literal would end
  // at its zero byte.
  const Case cases[] = {
      {"left", kK + "B" + Pads('\\', 18) + "!", "Ann Jansen          !"},
      {"right", kK + "B" + Pads('/', 18) + "!", "          Ann Jansen!"},
      {"centred", kK + "B" + Pads('|', 18) + "!", "     Ann Jansen     !"},
      {"centred, odd blank after", kK + "I" + "||", " 3  "},
      {"the last pad decides", kK + "B" + "//\\\\////|" + Pads('\\', 8) + "/",
       "          Ann Jansen"},
      {"cut left", kK + "D" + Pads('\\', 8), "Hoogezand-"},
      {"cut right", kK + "D" + Pads('/', 8), "Hoogezand-"},
      {"cut centred", kK + "D" + Pads('|', 8), "Hoogezand-"},
      {"exactly the width", kK + "B" + Pads('/', 8), "Ann Jansen"},
      {"no pad run: whole value", kK + "D" + ".", "Hoogezand-Sappemeer North."},
      {"followed by a letter", kK + "Bx", "Ann Jansenx"},
      {"lower case", kK + "b" + Pads('/', 12) + kK + "d",
       "    Ann JansenHoogezand-Sappemeer North"},
      {"unknown codes keep case and pads", kK + "P||" + kK + "z//" + kK + "\x0B",
       kK + "P||" + kK + "z//" + kK + "\x0B"},
      {"J is an empty field", "[" + kK + "J\\\\][" + kK + "j]", "[    ][]"},
      {"ends after the letter", "x" + kK + "B", "xAnn Jansen"},
      {"ends inside the pad run", "x" + kK + "B" + Pads('/', 10), "x  Ann Jansen"},
      {"ends after Ctrl-K", "x" + kK, "x"},
      {"empty template", "", ""},
      {"other bytes untouched", std::string("\x1B[1;37m\r\n\0\xFE", 11),
       std::string("\x1B[1;37m\r\n\0\xFE", 11)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Expand(BulletinKind::kCallers, c.tmpl), c.out) << c.what;
  }
}

TEST_F(BulletinTemplateTest, EveryCodeOfBothKinds) {
  std::string tmpl;
  // P lies inside the range but is no code, so it comes back with its Ctrl-K.
  for (char code = 'A'; code <= 'T'; ++code) tmpl += std::string(1, code) + "=" + kK + code + ";";
  EXPECT_EQ(Expand(BulletinKind::kCallers, tmpl),
            "A=7;B=Ann Jansen;C=AJ;D=Hoogezand-Sappemeer North;E=08:15;F=08:40;G=28800;H=70123;"
            "I=3;J=;K=Harbour Light BBS;L=Gerrit Vandenberg;M=Fido Hub Europe;N=ARCmail;"
            "O=2:280/12;P=\x0BP;Q=3;R=1234567;S=70000;T=65535;");
  EXPECT_EQ(Expand(BulletinKind::kInbound, tmpl),
            "A=7;B=;C=;D=;E=07:05;F=08:40;G=28800;H=;I=3;J=;K=Harbour Light BBS;"
            "L=Gerrit Vandenberg;M=Fido Hub Europe;N=ARCmail;O=2:280/12;P=\x0BP;Q=3;R=1234567;"
            "S=70000;T=65535;");
}

// A code that is blank for this kind disappears, but its pads stay as ordinary text. This differs
// from J, an empty field that uses up its pads and is filled with blanks.
TEST_F(BulletinTemplateTest, CodesWithoutOutputLeaveTheirPadRunAsText) {
  EXPECT_EQ(Expand(BulletinKind::kInbound, "[" + kK + "B\\\\\\\\]" + kK + "h//" + kK + "C|"),
            "[\\\\\\\\]//|");
}

TEST_F(BulletinTemplateTest, RecordsNotYetReadGiveZeroAndEmptyTexts) {
  std::string out;
  ExpandTemplate(
      BulletinKind::kCallers,
      kK + "A|" + kK + "B" + kK + "E" + kK + "G" + kK + "M" + kK + "O" + kK + "R" + kK + "S",
      {config_, CallRecord(), InboundEntry(), 0}, &out);
  // Made up of " 0 " for the list number centred in three columns, "0" for the baud rate, "0:0/0"
  // for the address and a "0" each for R and S. The name codes and the time add nothing.
  EXPECT_EQ(out, " 0 00:0/000");
}

// On entry the position is just past the code letter. Three pads give a width of five, hence "Ann
// J", and the position moves from 1 to 4, onto the Z. Started at 4 there are no pads, so the value
// is whole and the position stays.
TEST_F(BulletinTemplateTest, WriteFieldLeavesThePositionAfterThePadRun) {
  const std::string tmpl = "B\\\\\\Z";
  size_t position = 1;
  std::string out;
  WriteField(tmpl, &position, "Ann Jansen", &out);
  EXPECT_EQ(out, "Ann J");
  EXPECT_EQ(position, 4u);
  position = 4;
  out.clear();
  WriteField(tmpl, &position, "Ann", &out);
  EXPECT_EQ(out, "Ann");
  EXPECT_EQ(position, 4u);
}

}  // namespace
}  // namespace orv
