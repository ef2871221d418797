// The three programs' command lines on a sample installation: help and version forms,
// options that do not exist, and the DOS run-mode forms, which keep their meaning. Where
// nothing may be done, the tree must be unchanged to the byte and the modification time.
#include <gtest/gtest.h>

#include <map>

#include "tests/e2e/e2e_support.h"

namespace orv::e2e {
namespace {

// The child gets exactly these variables, so PATH has to be listed too. Only drive C is mapped, to
// the installation's c directory, and the cases that name drive D rely on that.
std::vector<std::string> Env(const Installation& inst) {
  return {"ORVN_DRIVES=C=" + inst.root() + "/c", "ORVN=C:\\BBS", "ORVN_PAUSE=0",
          "PATH=/usr/bin:/bin"};
}

// One row of the tables below: the arguments, the exit status and a piece of text that each stream
// is searched for.
struct RefusedCase {
  std::vector<std::string> args;
  int exit_code;
  std::string out_has;  // standard output holds this ("" for nothing at all)
  std::string err_has;  // standard error holds this ("" for nothing at all)
};

// All cases share one installation because none may change it. The tree is compared after each
// run, and if one run did write something, the later cases would differ from the first snapshot
// too, so the first failure names the culprit.
TEST(CommandLineTest, OrvaneHelpVersionAndUnknownOptionsTouchNothing) {
  // The rows fix who wins when forms are mixed: --help after /C still only prints the usage, and
  // --bogus after /C or --dry-run stops the run with status 2. --C and --I are not taken for the
  // DOS switches -C and -I. In the last row the escape byte comes back as "?", so an argument
  // cannot send control sequences to the terminal.
  const RefusedCase cases[] = {
      {{"--help"}, 0, "Usage: orvane", ""},
      {{"-h"}, 0, "Usage: orvane", ""},
      {{"/?"}, 0, "Usage: orvane", ""},
      {{"-?"}, 0, "Usage: orvane", ""},
      {{"/C", "--help"}, 0, "Usage: orvane", ""},
      {{"--version"}, 0, "Orvane 1.00\n", ""},
      {{"--dryrun"}, 2, "", "orvane: unknown option --dryrun\nUsage: orvane"},
      {{"--dry-run", "--bogus"}, 2, "", "orvane: unknown option --bogus\n"},
      {{"--check", "--checks"}, 2, "", "orvane: unknown option --checks\n"},
      {{"/C", "--bogus"}, 2, "", "orvane: unknown option --bogus\n"},
      {{"--"}, 2, "", "orvane: unknown option --\n"},
      {{"--C"}, 2, "", "orvane: unknown option --C\n"},
      {{"--I"}, 2, "", "orvane: unknown option --I\n"},
      {{"--x\x1b[2J"}, 2, "", "orvane: unknown option --x?[2J\n"},
  };
  Installation inst;
  const auto before = Snapshot(inst.root());
  for (const RefusedCase& c : cases) {
    std::string shown;
    // Brackets keep the arguments apart in a failure message: /C and --help show as [/C][--help].
    for (const auto& a : c.args) shown += "[" + a + "]";
    ProgramResult r = RunProgram(OrvaneProgram(), c.args, Env(inst), inst.Host("BBS"));
    EXPECT_EQ(r.exit_code, c.exit_code) << shown;
    if (c.out_has.empty()) {
      EXPECT_EQ(r.out, "") << shown;
    } else {
      EXPECT_NE(r.out.find(c.out_has), std::string::npos) << shown << r.out;
    }
    if (c.err_has.empty()) {
      EXPECT_EQ(r.err, "") << shown;
    } else {
      // Searching backwards from position 0 can only match at 0, so this asks that the error text
      // starts with the message, with nothing printed before it.
      EXPECT_EQ(r.err.rfind(c.err_has, 0), 0u) << shown << r.err;
      // Most rows give only the first line of the error, so the usage text that must follow is
      // checked for all of them here.
      EXPECT_NE(r.err.find("Usage: orvane"), std::string::npos) << shown;
    }
    EXPECT_EQ(Snapshot(inst.root()), before) << shown;
  }
}

// The DOS forms still choose the run as they always did: a bulletin run writes the
// callers bulletin and no report; a maintenance run posts its report.
TEST(CommandLineTest, OrvaneDosFormsKeepTheirRunModes) {
  struct ModeCase {
    std::vector<std::string> args;
    bool bulletin;
  };
  // Case, either switch character, joined letters and separate arguments all reach the bulletin
  // run. CC without a switch character, /C behind another word, and /H all leave the maintenance
  // run in place.
  const ModeCase cases[] = {
      {{"/C"}, true},  {{"-I"}, true},       {{"/CI"}, true}, {{"-c", "/i"}, true},
      {{"CC"}, false}, {{"X", "/C"}, false}, {{"/H"}, false},
  };
  for (const ModeCase& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    // Unlike the refused cases these runs write, so each needs a fresh installation: a report left
    // by an earlier maintenance run would make a bulletin run look as if it had posted one.
    Installation inst;
    ProgramResult r = RunProgram(OrvaneProgram(), c.args, Env(inst), inst.Host("BBS"));
    EXPECT_EQ(r.exit_code, 0) << shown << r.err;
    const bool reported = !inst.Messages(Installation::SampleArea()).empty();
    EXPECT_EQ(reported, !c.bulletin) << shown << r.out;
    // Either text marks a bulletin run, and a maintenance run must show neither of them.
    EXPECT_EQ(r.out.find("Callers Bulletin") != std::string::npos ||
                  r.out.find("Inbound") != std::string::npos,
              c.bulletin)
        << shown << r.out;
  }
}

std::string Tool(const char* name) { return std::string(ORV_BUILD_DIR) + "/" + name; }

TEST(CommandLineTest, OrvsetupRefusesEveryOtherArgumentAndCreatesNothing) {
  // Unlike orvane, orvsetup does not know -h. A stray argument also beats a valid one: --help
  // followed by x is refused because of x, with status 2.
  const RefusedCase cases[] = {
      {{"--help"}, 0, "Usage: orvsetup", ""},
      {{"--version"}, 0, "Orvane Configuration Utility 1.00\n", ""},
      {{"-h"}, 2, "", "orvsetup: unknown argument -h\nUsage: orvsetup"},
      {{"/C"}, 2, "", "orvsetup: unknown argument /C\n"},
      {{"--help", "x"}, 2, "", "orvsetup: unknown argument x\n"},
      {{"--versio"}, 2, "", "orvsetup: unknown argument --versio\n"},
  };
  Installation inst;
  // Removed before the snapshot is taken, so a configuration file that orvsetup created would
  // appear as an additional entry in the comparison.
  inst.Remove("BBS/ORVANE.CFG");
  const auto before = Snapshot(inst.root());
  for (const RefusedCase& c : cases) {
    ProgramResult r = RunProgram(Tool("orvsetup"), c.args, Env(inst), inst.Host("BBS"));
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0];
    if (!c.out_has.empty()) {
      EXPECT_NE(r.out.find(c.out_has), std::string::npos) << c.args[0];
    }
    if (!c.err_has.empty()) {
      EXPECT_EQ(r.err.rfind(c.err_has, 0), 0u) << c.args[0] << r.err;
      EXPECT_NE(r.err.find("Usage: orvsetup"), std::string::npos) << c.args[0];
    }
    EXPECT_EQ(Snapshot(inst.root()), before) << c.args[0];
  }
}

TEST(CommandLineTest, OrvmsgRefusesBadAreasAndNumbers) {
  // A Hudson identifier is H, three digits and a DOS path. H300 has its three digits but fails the
  // range, while H1C: and H01x fail on the digits. In H0010C: the board is 001 and the rest,
  // 0C:\RA\MSGBASE\, is refused as a path.
  const RefusedCase cases[] = {
      {{"list", "H300C:\\RA\\MSGBASE\\"}, 2, "", "Hudson board 300 is outside 1 to 200"},
      {{"list", "H000C:\\RA\\MSGBASE\\"}, 2, "", "Hudson board 0 is outside 1 to 200"},
      {{"check", "H1C:\\RA\\MSGBASE\\"}, 2, "", "must be three digits"},
      {{"create", "H01xC:\\RA\\MSGBASE\\"}, 2, "", "must be three digits"},
      {{"list", "H001"}, 2, "", "no path"},
      {{"list", "H001D:\\RA\\MSGBASE\\"}, 2, "", "drive D: is not mapped"},
      {{"create", "JD:\\JAM\\AREA"}, 2, "", "drive D: is not mapped"},
      {{"list", "XC:\\RA"}, 2, "", "not an area identifier"},
      {{"read", "H001C:\\RA\\MSGBASE\\", "x1"}, 2, "", "not a message number"},
      {{"list", "H0010C:\\RA\\MSGBASE\\"}, 2, "", "is no DOS path"},
  };
  Installation inst;
  // A base to read from: one maintenance run posts its report.
  ASSERT_EQ(RunProgram(OrvaneProgram(), {}, Env(inst), inst.Host("BBS")).exit_code, 0);
  // Taken after the maintenance run, which itself writes to the tree; only what orvmsg does from
  // here on counts.
  const auto before = Snapshot(inst.root());
  for (const RefusedCase& c : cases) {
    ProgramResult r = RunProgram(Tool("orvmsg"), c.args, Env(inst), inst.Host("BBS"));
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.args[1] << r.err;
    EXPECT_EQ(Snapshot(inst.root()), before) << c.args[1];
  }
}

}  // namespace
}  // namespace orv::e2e
