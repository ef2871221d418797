// The real orvane in bulletin mode on a sample installation: the caller and inbound-mail
// bulletins byte for byte from small templates and history files, and the two ways a
// bulletin run stops early.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"

namespace orv::e2e {
namespace {

using fixture::Call;
using fixture::Inbound;

// This byte starts a field code in a template, and the letter after it picks the field, in either
// case. A letter that names no field is copied through together with this byte, as the
// unknown-codes case below expects.
const std::string kK = "\x0B";
// The top part uses code K, which becomes the system name in kTopOut. The bottom part uses code A,
// which there gives the number the next entry would have had, so a bulletin with three entries
// ends in "-- next 4".
const std::string kTop = "Today at " + kK + "K\r\n";
const std::string kBottom = "-- next " + kK + "A\r\n";
const std::string kTopOut = "Today at The Orvane Sample BBS\r\n";
std::string BottomOut(int next) { return "-- next " + std::to_string(next) + "\r\n"; }

// A pad run sets both the width and the alignment of a field: backslashes put the value left,
// slashes right and bars in the centre. The code's own two bytes count towards the width, so code
// B with 18 pads gives a field of 20 columns.
std::string Pads(char pad, int n) { return std::string(static_cast<size_t>(n), pad); }

// Writes the three parts that make up one form of one bulletin. The prefix selects the bulletin,
// RA for callers and FD for inbound mail, and the extension selects the ANSI or ASCII form. The
// top and bottom are fixed, so a test varies the middle part alone, which is repeated for each
// listed entry.
void WriteTemplates(const Installation& inst, const std::string& prefix, const std::string& ext,
                    const std::string& middle) {
  inst.Write("BBS/" + prefix + "TOP." + ext, kTop);
  inst.Write("BBS/" + prefix + "MIDDLE." + ext, middle);
  inst.Write("BBS/" + prefix + "BOTTOM." + ext, kBottom);
}

// The ANSI forms only, so that each case has one bulletin to compare.
void AnsiFormsOnly(const Installation& inst, const std::function<void(ConfigRecord&)>& change) {
  ConfigRecord c = inst.Config();
  c.SetCreateCallerAscii(0);
  c.SetCreateMailAscii(0);
  // The caller's change comes after the ASCII forms are switched off, so it has the last word on
  // the configuration. An empty function is allowed and must be tested for, because calling one
  // throws.
  if (change) change(c);
  inst.SetConfig(c);
}

// One template line, one call history and the bulletin they must give. The test adds the top and
// bottom parts itself, so `listed` holds the repeated lines alone.
struct CallerCase {
  const char* what;
  std::string middle;
  std::vector<Call> calls;
  std::string listed;  // the bulletin between its top and bottom parts
  int next;            // ListNumber in the bottom part
  // Adjusts the sample configuration for this case; null keeps it as it is, apart from the ASCII
  // forms.
  std::function<void(ConfigRecord&)> config = nullptr;
};

// The values are chosen to stay recognisable when codes stand side by side without separators:
// speed 28800, count 70123 and node 2 print as "28800701232". The city has 25 characters, so a
// field of 10 columns has to cut it to "Hoogezand-".
const Call kAnn{.name = "Ann Jansen",
                .node = 2,
                .city = "Hoogezand-Sappemeer North",
                .baud = 28800,
                .count = 70123};
// The sysop in another case (local), a listed call, a hidden one, a local log-in, a
// second listed call and a record without a name.
const std::vector<Call> kDay = {
    {.name = "gerrit VANDENBERG", .baud = 0},
    {.name = "John Smith", .baud = 28800},
    {.name = "Mary Jones", .baud = 14400, .flags = 1},
    {.name = "Peter Brown", .baud = 0},
    {.name = "Carla Visser", .baud = 2400},
    {.name = "", .baud = 9600},
};
// The columns are 3 for the number, 18 for the name and 5 for the speed. "John Smith" is therefore
// followed by 8 blanks and then 28800, while 2400 gets one more blank from its right-aligned
// field.
const std::string kDayLine = kK + "A/ " + kK + "B" + Pads('\\', 16) + kK + "G///\r\n";

TEST(OrvaneBulletinTest, CallerBulletinsByteForByte) {
  // The first five cases keep one call and vary the template line; the last three keep kDayLine
  // and kDay and vary the configuration. With the sample configuration the sysop is left out
  // although his name is in another case, the local log-in of Peter Brown shows 14400 in place of
  // 0, and skipped records take no number.
  const CallerCase cases[] = {
      {"pad runs of each alignment",
       "[" + kK + "B" + Pads('\\', 18) + "][" + kK + "B" + Pads('/', 18) + "][" + kK + "B" +
           Pads('|', 18) + "]\r\n",
       {kAnn},
       "[Ann Jansen          ][          Ann Jansen][     Ann Jansen     ]\r\n",
       2},
      {"a value longer than its field is cut, whatever the alignment",
       "[" + kK + "D" + Pads('\\', 8) + "][" + kK + "D" + Pads('/', 8) + "][" + kK + "D" +
           Pads('|', 8) + "]\r\n",
       {kAnn},
       "[Hoogezand-][Hoogezand-][Hoogezand-]\r\n",
       2},
      {"lower-case codes, and codes without a pad run",
       kK + "b" + Pads('/', 12) + "." + kK + "dX" + kK + "g" + kK + "h" + kK + "i\r\n",
       {kAnn},
       "    Ann Jansen.Hoogezand-Sappemeer NorthX28800701232\r\n",
       2},
      {"unknown codes with pad characters, J empty to its width",
       kK + "P|||" + kK + "z\\/" + kK + "J" + Pads('\\', 3) + "." + kK + "j.\r\n",
       {kAnn},
       kK + "P|||" + kK + "z\\/     ..\r\n",
       2},
      {"inbound fields before any inbound entry was read",
       kK + "M" + Pads('|', 2) + "[" + kK + "O][" + kK + "R][" + kK + "n]\r\n",
       {kAnn},
       "    [0:0/0][0][]\r\n",
       2},
      {"three listed callers", kDayLine, kDay,
       "  1 John Smith        28800\r\n"
       "  2 Peter Brown       14400\r\n"
       "  3 Carla Visser       2400\r\n",
       4},
      {"local log-ins hidden", kDayLine, kDay,
       "  1 John Smith        28800\r\n"
       "  2 Carla Visser       2400\r\n",
       3, [](ConfigRecord& c) { c.SetHideLocalLogin(1); }},
      {"local log-ins unmasked, sysop and hidden calls shown", kDayLine, kDay,
       "  1 gerrit VANDENBERG     0\r\n"
       "  2 John Smith        28800\r\n"
       "  3 Mary Jones        14400\r\n"
       "  4 Peter Brown           0\r\n"
       "  5 Carla Visser       2400\r\n",
       6,
       [](ConfigRecord& c) {
         // With the mask off a local log-in shows its real speed of 0. With the two settings after
         // it off as well, five of the six records are listed and just the one without a name is
         // dropped, so the next number is 6.
         c.SetMaskBaudrate(0);
         c.SetHideSysOp(0);
         c.SetHonourHidden(0);
       }},
  };
  for (const CallerCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new installation for each case keeps a bulletin or setting of one case from reaching the
    // next.
    Installation inst;
    AnsiFormsOnly(inst, c.config);
    WriteTemplates(inst, "RA", "ANS", c.middle);
    fixture::WriteCalls(inst.Host("RA/LASTCALL.BBS"), c.calls);
    ProgramResult r = inst.Orvane({"/C"}, {"ORVN=C:\\BBS"});
    // An exit code of 0 proves little here, because a bulletin run that stops early also ends with
    // 0. The comparison of the whole file is what shows that the bulletin was completed.
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(inst.Read("RA/TXT/OVCALL.ANS"), kTopOut + c.listed + BottomOut(c.next));
  }
}

TEST(OrvaneBulletinTest, InboundEntriesOfTodayOnlyShortlyAfterMidnight) {
  // The clock stands at 00:02 on 1 March of a leap year. The entry of 29 February at 23:58 is four
  // minutes old but belongs to another date, so it is dropped, while the one stamped with the
  // current minute is kept.
  Installation inst(LocalTime{1996, 3, 1, 0, 2, 0, 0, 5});
  AnsiFormsOnly(inst, nullptr);
  // Name and address both get 12 columns, the name to the left and the address to the right, so
  // "Early Hub" and "2:280/1" end up 3 + 5 blanks apart. The nameless entry is skipped without
  // using up number 2.
  WriteTemplates(inst, "FD", "ANS",
                 kK + "A/ " + kK + "E " + kK + "M" + Pads('\\', 10) + kK + "O" + Pads('/', 10) +
                     " " + kK + "n\r\n");
  fixture::WriteInbound(
      inst.Host("FD/INBOUND.HIS"),
      {{.name = "Late Hub", .year = 1996, .month = 2, .day = 29, .hour = 23, .minute = 58},
       {.name = "Early Hub",
        .year = 1996,
        .month = 3,
        .day = 1,
        .hour = 0,
        .minute = 1,
        .net = 280,
        .node = 1,
        .text = "ARCmail"},
       {.name = "", .year = 1996, .month = 3, .day = 1, .hour = 0, .minute = 1},
       {.name = "Chess Link",
        .year = 1996,
        .month = 3,
        .day = 1,
        .hour = 0,
        .minute = 2,
        .zone = 21,
        .net = 4,
        .node = 12345,
        .text = "Netmail"}});
  ProgramResult r = inst.Orvane({"-I"}, {"ORVN=C:\\BBS"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(inst.Read("RA/TXT/FDCALL.ANS"), kTopOut +
                                                "  1 00:01 Early Hub        2:280/1 ARCmail\r\n"
                                                "  2 00:02 Chess Link    21:4/12345 Netmail\r\n" +
                                                BottomOut(3));
}

TEST(OrvaneBulletinTest, InboundNumbersAndTheCallerRecordInMemory) {
  // One run makes both bulletins, callers first. That order matters: the inbound bulletin then
  // shows fields of the last call read, which here is Peter Brown's.
  Installation inst;
  AnsiFormsOnly(inst, nullptr);
  WriteTemplates(inst, "RA", "ANS", kK + "B\r\n");
  // Caller codes without output leave their pads; F, G and I show the last call read,
  // with the speed it was masked to.
  WriteTemplates(inst, "FD", "ANS",
                 kK + "Q " + kK + "R " + kK + "S " + kK + "T [" + kK + "B\\\\][" + kK + "c//][" +
                     kK + "D||][" + kK + "H\\] " + kK + "F " + kK + "G " + kK + "I\r\n");
  fixture::WriteCalls(
      inst.Host("RA/LASTCALL.BBS"),
      {{.name = "John Smith"}, {.name = "Peter Brown", .node = 2, .baud = 0, .log_off = "10:41"}});
  // The numbers sit where a narrow or signed field would show: 65535 as a signed 16-bit value
  // would print as -1, and neither 70000 nor 1234567 fits in 16 bits.
  fixture::WriteInbound(inst.Host("FD/INBOUND.HIS"), {{.name = "Fido Hub",
                                                       .year = 1996,
                                                       .month = 7,
                                                       .day = 18,
                                                       .number90 = 65535,
                                                       .received = 1234567,
                                                       .sent = 70000,
                                                       .number100 = 7}});
  ProgramResult r = inst.Orvane({"/C", "/I"}, {"ORVN=C:\\BBS"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(inst.Read("RA/TXT/OVCALL.ANS"),
            kTopOut + "John Smith\r\nPeter Brown\r\n" + BottomOut(3));
  EXPECT_EQ(inst.Read("RA/TXT/FDCALL.ANS"),
            "Today at The Orvane Sample BBS\r\n"
            "65535 1234567 70000 7 [\\\\][//][||][\\] 10:41 14400 2\r\n" +
                BottomOut(2));
}

TEST(OrvaneBulletinTest, BothFormsOfBothBulletins) {
  Installation inst;
  for (const char* prefix : {"RA", "FD"}) {
    // One middle line serves both bulletins, since code M is empty in the caller bulletin and code
    // B in the inbound one. The colour sequence is in the ANSI form alone, so a bulletin made from
    // the wrong form's template fails the comparison.
    WriteTemplates(inst, prefix, "ANS", "\x1B[1;37m" + kK + "A " + kK + "B" + kK + "M\r\n");
    WriteTemplates(inst, prefix, "ASC", kK + "A " + kK + "B" + kK + "M\r\n");
  }
  fixture::WriteCalls(inst.Host("RA/LASTCALL.BBS"), {{.name = "John Smith"}});
  fixture::WriteInbound(inst.Host("FD/INBOUND.HIS"),
                        {{.name = "Fido Hub", .year = 1996, .month = 7, .day = 18}});
  ProgramResult r = inst.Orvane({"/C", "-i"}, {"ORVN=C:\\BBS"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(inst.Read("RA/TXT/OVCALL.ANS"), kTopOut + "\x1B[1;37m1 John Smith\r\n" + BottomOut(2));
  EXPECT_EQ(inst.Read("RA/TXT/OVCALL.ASC"), kTopOut + "1 John Smith\r\n" + BottomOut(2));
  EXPECT_EQ(inst.Read("RA/TXT/FDCALL.ANS"), kTopOut + "\x1B[1;37m1 Fido Hub\r\n" + BottomOut(2));
  EXPECT_EQ(inst.Read("RA/TXT/FDCALL.ASC"), kTopOut + "1 Fido Hub\r\n" + BottomOut(2));
  std::vector<std::string> lines = SplitLines(r.out);
  // The closing line comes once per bulletin, not once per form: four files are written, yet two
  // such lines are expected.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), Utf8(" \xFA All Done!")), 2);
}

TEST(OrvaneBulletinTest, SampleTemplatesListTheSampleDay) {
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  ProgramResult r = inst.Orvane({"/C", "/I"}, {"ORVN=C:\\BBS"});
  EXPECT_EQ(r.exit_code, 0);
  const std::string calls =
      "   1  John Smith             Amsterdam         28800  08:15-08:40   2   70123\r\n"
      "   2  Peter Brown            Leiden            14400  10:00-10:12   2       9\r\n";
  const std::string mail =
      "   1  07:05  Fido Hub Europe        2:280/1      ARCmail       20480     1024\r\n"
      "   2  09:05  Chess Echo Link        2:281/12     Netmail        2048        0\r\n";
  // The sample templates have more text around the list, so the test looks for the two adjacent
  // lines. Finding them as one string also proves that no other entry stands between them.
  EXPECT_NE(inst.Read("RA/TXT/OVCALL.ASC").find(calls), std::string::npos);
  EXPECT_NE(inst.Read("RA/TXT/FDCALL.ASC").find(mail), std::string::npos);
  for (const char* ansi : {"RA/TXT/OVCALL.ANS", "RA/TXT/FDCALL.ANS"}) {
    std::string bulletin = inst.Read(ansi);
    // A leftover code byte would mean that a sample template uses a code the program does not
    // replace.
    EXPECT_EQ(bulletin.find(kK), std::string::npos) << ansi;
    EXPECT_NE(bulletin.find("The Orvane Sample BBS"), std::string::npos) << ansi;
  }
}

struct StopCase {
  const char* what;
  std::function<void(const Installation&)> arrange;
  std::vector<std::string> last_lines;
  std::string caller_bulletin;  // what OVCALL.ANS holds afterwards ("-" when absent)
};

TEST(OrvaneBulletinTest, MissingTemplateOrUncreatableBulletinEndsTheRunWithExitCodeZero) {
  const StopCase cases[] = {
      {"missing middle template",
       [](const Installation& inst) { inst.Remove("BBS/RAMIDDLE.ANS"); },
       {" \xFA Creating ANSi Bulletin ...",
        " \xFA C:\\BBS\\RAMIDDLE.ANS ({c}/BBS/RAMIDDLE.ANS) Doesn't Exist! Program Aborted."},
       kTopOut},
      {"bulletin file that cannot be created",
       [](const Installation& inst) {
         ConfigRecord c = inst.Config();
         // The name is given in mixed case, while the expected message has it in capitals in both
         // its DOS and its host form.
         c.SetCallerAnsiFile("C:\\NoWhere\\ovcall.ans");
         inst.SetConfig(c);
       },
       {" \xFA Creating ANSi Bulletin ...",
        " ! Error occured creating C:\\NOWHERE\\OVCALL.ANS ({c}/NOWHERE/OVCALL.ANS). Check path "
        "setup!"},
       "-"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    Installation inst;
    for (const char* prefix : {"RA", "FD"}) {
      // Every template of both bulletins exists before the fault is arranged, so the run has no
      // other missing template to stop at.
      for (const char* ext : {"ANS", "ASC"}) WriteTemplates(inst, prefix, ext, kK + "B\r\n");
    }
    c.arrange(inst);
    ProgramResult r = inst.Orvane({"/C", "/I"}, {"ORVN=C:\\BBS"});
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> lines = SplitLines(r.out);
    // Just the end of the output is compared. This check has to abort the test, because with fewer
    // lines than expected the subtraction below would reach before the start of the vector.
    ASSERT_GE(lines.size(), c.last_lines.size());
    std::vector<std::string> last(lines.end() - static_cast<long>(c.last_lines.size()),
                                  lines.end());
    std::vector<std::string> expected;
    for (std::string line : c.last_lines) {
      // The installation's root differs from run to run, so the expected text holds "{c}" for the
      // host directory of drive C. The first occurrence in a line is replaced, and no expected
      // line has more than one.
      if (size_t at = line.find("{c}"); at != std::string::npos)
        line.replace(at, 3, inst.root() + "/c");
      expected.push_back(Utf8(line));
    }
    EXPECT_EQ(last, expected);
    // The two cases leave different traces. With the middle template missing, the top part has
    // already been written and stays in the file; with an uncreatable bulletin there is no file,
    // which the "-" stands for.
    EXPECT_EQ(inst.Exists("RA/TXT/OVCALL.ANS") ? inst.Read("RA/TXT/OVCALL.ANS") : "-",
              c.caller_bulletin);
    EXPECT_FALSE(inst.Exists("RA/TXT/OVCALL.ASC"));
    EXPECT_FALSE(inst.Exists("RA/TXT/FDCALL.ANS"));  // the run ended before the inbound bulletin
    EXPECT_EQ(inst.Read("BBS/ORVANE.LOG").find("\xFA"), std::string::npos);  // the header only
  }
}

}  // namespace
}  // namespace orv::e2e
