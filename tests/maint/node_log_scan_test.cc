/*
 * Checks the pass over the nodes' logs by its traces: each test builds a log text, Scan writes it
 * as node 1's log and runs ScanNodeLogs, and the test then compares the offender, user and
 * new-user files, the console, the run log and the pauses. SetUp gives every test the same
 * switches, limits, users and templates, which a test may change before it scans. NodeLogScanTest
 * covers what a single pass makes of a log. KeptNodeLogScanTest loads the run state as well, so
 * that NextRun between two scans shows what one run leaves for the next.
 */
#include "maint/node_log_scan.h"

#include <filesystem>

#include "maint/carrier_check.h"
#include "maint/password_check.h"
#include "tests/maint/account_step_fixture.h"

namespace orv::account_test {
namespace {

using fixture::NodeLogBuilder;
using fixture::User;

// The language number is the extension of the template a user is sent: John gets CARRIER.1, Mary
// SECDROP.3. John's comment is filled so that a test can see it replaced when his level is
// lowered, and kept when it is not.
const User kJohn{.name = "John Smith", .level = 50, .language = 1, .comment = "Old hand"};
const User kMary{.name = "Mary Jones", .level = 20, .language = 3};

// Builds the record a test expects on disk. The name goes in as the log spelled it, since the file
// keeps that spelling and not the one in the user file.
OffenderRecord Offender(const std::string& name, uint8_t times, uint16_t total) {
  OffenderRecord r;
  r.SetOffender(name);
  r.SetTimes(times);
  r.SetTotal(total);
  return r;
}

// The whole record as file bytes. Joined with +, such strings give the exact expected file, so a
// stray byte, a wrong order or an extra record fails the comparison.
std::string Bytes(const OffenderRecord& r) {
  return std::string(r.bytes().begin(), r.bytes().end());
}

// Runs single passes over a log, without loading the run state. The files, the run log and left_
// all live on between the scans of one test, so a test that scans in a loop must remove files or
// remember positions itself.
class NodeLogScanTest : public AccountStepTest {
 protected:
  void SetUp() override {
    ConfigRecord& c = run().config;
    c.SetPasswordWatchdog(1);
    c.SetHangupTracking(1);
    c.SetWelcomeMessages(1);
    // With a limit of 5 the fifth drop still brings a warning and the sixth lowers the level, here
    // to 5. The tests that start an offender at 5 drops rely on this.
    c.SetHangupLimit(5);
    c.SetHangupSecurity(5);
    // The order matters: John becomes record 0 of USERS.BBS and Mary record 1, and tests read the
    // file by these numbers.
    Users({kJohn, kMary});
    // Only languages 1 and 3 get templates. The test of missing templates needs language 0 to have
    // none.
    for (const char* t : {"PASSWORD.1", "PASSWORD.3", "CARRIER.1", "SECDROP.1", "CARRIER.3",
                          "SECDROP.3", "WELCOME.1", "WELCOME.3"}) {
      Template(t);
    }
  }
  void Scan(const NodeLogBuilder& log) { Scan(log.Text()); }
  // Replaces the whole log, so a test of a growing log must pass the old text again with the new
  // lines after it.
  void Scan(const std::string& text) {
    Write("RA/NODE1.LOG", text);
    ScanNodeLogs(run(), &left_);
  }
  std::string Hangmgr() { return Read("BBS/HANGMGR.DAT"); }
  // Reads record k, counted from 0, from the file itself, so it shows what the pass really wrote.
  // The record must exist.
  UserRecord UserOnDisk(uint32_t k) {
    UserRecord r;
    std::string bytes = Read("RA/USERS.BBS").substr(k * UserRecord::kSize, UserRecord::kSize);
    std::copy(bytes.begin(), bytes.end(), r.bytes().begin());
    return r;
  }
  MacroContext left_;  // what the pass leaves for later messages
  // Console lines without the nodes' "Working with" lines.
  std::vector<std::string> EventLines() {
    std::vector<std::string> lines;
    for (const std::string& l : Lines()) {
      if (!l.starts_with(" \xFA Working with ")) lines.push_back(l);
    }
    return lines;
  }
};

// The log has the name in capitals and the user file has not, so the message also shows that a
// caller is found whatever the case, and is named as the log spells him.
TEST_F(NodeLogScanTest, PasswordRunEndingInExceededMaximum) {
  Scan(NodeLogBuilder()
           .Call("JOHN SMITH")
           .PasswordFailure("secret")
           .PasswordFailure("sesame")
           .Exceeded()
           .End());
  EXPECT_EQ(left_.password_list, "secret;sesame;");
  EXPECT_EQ(LogText(), "\xFA Sending watchdog message to JOHN SMITH.\r\n");
  EXPECT_EQ(EventLines(), (std::vector<std::string>{
                              " \xFA JOHN SMITH exceeded maximum password failures.",
                              " \xFA Sending warning message. (PASSWORD.1).",
                          }));
  EXPECT_EQ(Pauses(), std::vector<uint32_t>{1000});
  EXPECT_EQ(Lines().front(), " \xFA Working with C:\\RA\\NODE1.LOG");
}

// A run of failures leads to a message only when the "exceeded" line ends it and the caller is a
// known user. The list of passwords is gathered in all the cases, and LogText must stay empty
// through the whole loop.
TEST_F(NodeLogScanTest, PasswordRunsThatSendNothing) {
  struct Case {
    const char* what;
    NodeLogBuilder log;
    std::vector<uint32_t> pauses;
  } cases[] = {
      {"ended by the security level",
       NodeLogBuilder().Call("John Smith").PasswordFailure("a").SecurityLevel(10).End(),
       {}},
      {"a line inside the run",
       NodeLogBuilder()
           .Call("John Smith")
           .PasswordFailure("a")
           .Line("Displaying the logon warning text now")
           .SecurityLevel(10)
           .End(),
       {}},
      {"ended by the end of the call",
       NodeLogBuilder().Call("John Smith").PasswordFailure("a").End(),
       {}},
      {"ended by the end of the file",
       NodeLogBuilder().Call("John Smith").PasswordFailure("a"),
       {}},
      {"caller unknown",
       NodeLogBuilder().Call("Nobody Known").PasswordFailure("a").Exceeded().End(),
       {1000}},
  };
  for (const Case& c : cases) {
    Scan(c.log);
    EXPECT_EQ(LogText(), "") << c.what;
    EXPECT_EQ(Pauses(), c.pauses) << c.what;
    EXPECT_EQ(EventLines(), std::vector<std::string>{}) << c.what;
    EXPECT_EQ(left_.password_list, "a;") << c.what;  // the line that ended the run is none
  }
}

// Each call adds 9 characters, "password" and a semicolon, so 40 calls would make 360. As 28 whole
// entries take 252, the limit of 255 falls inside an entry: the length is held exactly, not
// rounded down to whole passwords.
TEST_F(NodeLogScanTest, PasswordListKeepsAtMost255Characters) {
  std::string list;
  for (int k = 0; k < 40; ++k) AppendPassword(&list, "password");
  EXPECT_EQ(list.size(), 255u);
  EXPECT_TRUE(list.starts_with("password;password;"));
}

TEST_F(NodeLogScanTest, PasswordListIsEmptiedForEachCall) {
  Scan(NodeLogBuilder()
           .Call("John Smith")
           .PasswordFailure("first")
           .End()
           .Call("Mary Jones")
           .PasswordFailure("second")
           .Exceeded()
           .End());
  // Without the emptying this would read "first;second;" and Mary's message could show what was
  // typed in John's call.
  EXPECT_EQ(left_.password_list, "second;");
  EXPECT_EQ(LogText(), "\xFA Sending watchdog message to Mary Jones.\r\n");
}

// The exemption test looks at the line before the drop: right after log-on that is the
// caller's name; lines consumed by a password run never are.
TEST_F(NodeLogScanTest, ExemptionAgainstThePreviousLine) {
  // Longer than 40 characters on purpose. The exempt line built from it below agrees in the first
  // 40 and then differs, yet still exempts, so only those 40 are compared.
  const std::string door = "Running door program LORD2 with node parameters";
  struct Case {
    std::string exempt_dat;
    NodeLogBuilder log;
    bool exempt;
  } cases[] = {
      {"\r\njohn SMITH\r\n", NodeLogBuilder().Call("John Smith").LostCarrier().End(), true},
      {"John Smith\r\n", NodeLogBuilder().Call("John Smith").Line("Menu").LostCarrier().End(),
       false},
      {"\r\n\r\n", NodeLogBuilder().Call("John Smith").LostCarrier().End(), false},
      {door.substr(0, 40) + " THIS PART DOES NOT COUNT\r\n",
       NodeLogBuilder().Call("John Smith").Line(door).LostCarrier().End(), true},
      {std::string(5000, 'z') + "\r\nsecurity level\r\n",
       NodeLogBuilder()
           .Call("John Smith")
           .PasswordFailure("a")
           .PasswordFailure("b")
           .SecurityLevel(10)
           .LostCarrier()
           .End(),
       true},
      {"password : b\r\n",
       NodeLogBuilder()
           .Call("John Smith")
           .PasswordFailure("a")
           .PasswordFailure("b")
           .SecurityLevel(10)
           .LostCarrier()
           .End(),
       false},
  };
  // The cases cover case differences, a name that is no longer the previous line, blank exempt
  // lines, which match nobody, and a 5000-character line that must not spoil the one after it. In
  // the last two the line before the drop is the security level line that ended the password run,
  // not the last password.
  for (const Case& c : cases) {
    ::unlink(Host("BBS/HANGMGR.DAT").c_str());
    Write("BBS/EXEMPT.DAT", c.exempt_dat);
    Scan(c.log);
    // An exempted drop leaves no offender file at all, so the file's absence is the proof. That
    // holds only because it is removed before each case.
    EXPECT_EQ(!Exists("BBS/HANGMGR.DAT"), c.exempt) << c.exempt_dat.substr(0, 60);
    if (c.exempt) {
      EXPECT_EQ(EventLines().back(), " \xFA John Smith dropped carrier, but is exempted.");
    }
  }
}

TEST_F(NodeLogScanTest, FirstDropCreatesTheOffenderFile) {
  Scan(NodeLogBuilder().Call("JOHN SMITH").LostCarrier().End());
  EXPECT_EQ(Hangmgr(), Bytes(Offender("JOHN SMITH", 1, 1)));
  EXPECT_EQ(EventLines(), (std::vector<std::string>{
                              " \xFA JOHN SMITH dropped carrier!",
                              " \xFA Sending warning message (CARRIER.1).",
                          }));
  EXPECT_EQ(LogText(), "\xFA Sent carrier warning message to JOHN SMITH.\r\n");
  EXPECT_EQ(Pauses(), std::vector<uint32_t>{1000});
}

// A name new to the offender file is recorded even when no such user exists, but a later drop is
// not counted for him: the record stays at 1 and 1 instead of going to 2 and 2.
TEST_F(NodeLogScanTest, UnknownCallerFirstDropIsRecordedLaterDropsAreNot) {
  Scan(NodeLogBuilder().Call("Nobody Known").LostCarrier().End());
  EXPECT_EQ(Hangmgr(), Bytes(Offender("Nobody Known", 1, 1)));
  EXPECT_EQ(EventLines(), std::vector<std::string>{});
  EXPECT_EQ(Pauses(), std::vector<uint32_t>{1000});
  Scan(NodeLogBuilder().Call("Nobody Known").LostCarrier().End());
  EXPECT_EQ(Hangmgr(), Bytes(Offender("Nobody Known", 1, 1)));
  EXPECT_EQ(Pauses(), std::vector<uint32_t>{1000});
}

// The count is raised first and then compared with the limit of 5: 4 becomes 5 and warns, 5
// becomes 6 and lowers the level. At 6 going to 7 the user already has level 5, so the drop is
// only counted. 255 wraps to 0, which is under the limit, so it warns again.
TEST_F(NodeLogScanTest, CountingAgainstTheLimit) {
  enum Outcome { kWarn, kLower, kCount };
  struct Case {
    uint8_t times;
    uint16_t total, level;
    uint8_t times_after;
    uint16_t total_after;
    Outcome outcome;
  } cases[] = {
      {0, 0, 50, 1, 1, kWarn},   {4, 9, 50, 5, 10, kWarn},      {5, 9, 50, 6, 10, kLower},
      {6, 10, 5, 7, 11, kCount}, {255, 65535, 50, 0, 0, kWarn},  // both counters wrap
  };
  for (const Case& c : cases) {
    User john = kJohn;
    john.level = c.level;
    // John now stands second in both files, so a pass that wrote to the first record instead of
    // the one it found would damage Mary's and fail below.
    Users({kMary, john});
    fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"),
                            {{"Mary Jones", 2, 2}, {"JOHN SMITH", c.times, c.total}});
    size_t log_before = LogText().size();
    Scan(NodeLogBuilder().Call("John Smith").LostCarrier().End());
    // The cast makes the trace print a number; a uint8_t would be shown as a character.
    SCOPED_TRACE(int(c.times));
    EXPECT_EQ(Hangmgr(), Bytes(Offender("Mary Jones", 2, 2)) +
                             Bytes(Offender("JOHN SMITH", c.times_after, c.total_after)));
    EXPECT_EQ(left_.drops, c.times_after);
    // Starts from John's untouched record and changes only what the outcome allows. Comparing all
    // bytes then shows that nothing else in the record moved, and after a warning or a mere count
    // nothing at all.
    UserRecord expected = fixture::MakeUser(john, 1);
    std::string log = LogText().substr(log_before);
    if (c.outcome == kWarn) {
      EXPECT_EQ(log, "\xFA Sent carrier warning message to John Smith.\r\n");
    } else if (c.outcome == kLower) {
      EXPECT_EQ(log, "\xFA Sent access drop message to John Smith.\r\n");
      expected.SetSecurityLevel(5);
      expected.SetUserComment("Security level lowered due to multiple carrier drops.");
    } else {
      EXPECT_EQ(log, "");
    }
    EXPECT_EQ(UserOnDisk(1).bytes(), expected.bytes());
    EXPECT_EQ(UserOnDisk(0).bytes(), fixture::MakeUser(kMary, 0).bytes());
  }
}

TEST_F(NodeLogScanTest, AccessDropLines) {
  fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"), {{"Mary Jones", 5, 5}});
  Scan(NodeLogBuilder().Call("Mary Jones").LostCarrier().End());
  EXPECT_EQ(EventLines(), (std::vector<std::string>{
                              " \xFA Mary Jones's access lowered - excessive carrier dropping!",
                              " \xFA Sending access drop message (SECDROP.3).",
                          }));
  EXPECT_EQ(Pauses(), std::vector<uint32_t>{1000});
}

// A user whose language has no template gets no message, and the console and the run
// log say so, naming the template; nothing claims a message was sent.
TEST_F(NodeLogScanTest, MissingTemplatesAreReportedNotClaimed) {
  // Language 0 asks for PASSWORD.0, CARRIER.0, SECDROP.0 and WELCOME.0, none of which SetUp made.
  Users({kJohn, kMary, {.name = "Zed Zero", .level = 20, .language = 0}});
  struct Case {
    const char* what;
    NodeLogBuilder log;
    bool offender;  // HANGMGR.DAT holds Zed at the limit
    std::vector<std::string> lines;
  } cases[] = {
      {"password",
       NodeLogBuilder().Call("Zed Zero").PasswordFailure("x").Exceeded().End(),
       false,
       {" \xFA Zed Zero exceeded maximum password failures.",
        " \xFA No password warning message sent to Zed Zero: PASSWORD.0 not found."}},
      {"carrier",
       NodeLogBuilder().Call("Zed Zero").LostCarrier().End(),
       false,
       {" \xFA Zed Zero dropped carrier!",
        " \xFA No carrier warning message sent to Zed Zero: CARRIER.0 not found."}},
      {"access drop",
       NodeLogBuilder().Call("Zed Zero").LostCarrier().End(),
       true,
       {" \xFA Zed Zero's access lowered - excessive carrier dropping!",
        " \xFA No access drop message sent to Zed Zero: SECDROP.0 not found."}},
      {"welcome",
       NodeLogBuilder().Call("Zed Zero").NewUser().End(),
       false,
       {" \xF9 Zed Zero is a new user!",
        " \xFA No welcome message sent to Zed Zero: WELCOME.0 not found."}},
  };
  for (const Case& c : cases) {
    // Zed must be a first offender and a new user in each case that does not say otherwise;
    // records left by the case before would change the outcome.
    std::filesystem::remove(Host("BBS/HANGMGR.DAT"));
    std::filesystem::remove(Host("BBS/NEWUSER.DAT"));
    if (c.offender) fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"), {{"Zed Zero", 5, 5}});
    // The console and the run log grow over all the cases, so each case looks only at what came
    // after these marks.
    const size_t log_before = LogText().size(), lines_before = EventLines().size();
    Scan(c.log);
    const std::vector<std::string> lines = EventLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + lines_before, lines.end()), c.lines)
        << c.what;
    // The run log gets the last console line without its leading space, and nothing besides: the
    // line before it, which tells of the event, is for the console only.
    EXPECT_EQ(LogText().substr(log_before), c.lines.back().substr(1) + "\r\n") << c.what;
  }
  EXPECT_FALSE(Exists("RA/MSGBASE/MSGHDR.BBS"));
}

TEST_F(NodeLogScanTest, AccessDropOfAUserRemovedMeanwhileWritesNothing) {
  fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"), {{"Mary Jones", 5, 5}});
  Write("BBS/SECDROP.3", "Lowered\r\n");
  // John is record 0, so this is the user file as it looks once Mary's record 1 has been cut off.
  const std::string john = Read("RA/USERS.BBS").substr(0, UserRecord::kSize);
  // While the access drop message is composed, the BBS removes Mary's record.
  platform().on_open = [&](const std::string& p) {
    if (p.ends_with("SECDROP.3")) Write("RA/USERS.BBS", john);
    return Status::Ok();
  };
  Scan(NodeLogBuilder().Call("Mary Jones").LostCarrier().End());
  // Writing back to Mary's old place would make the file longer again, and writing to another
  // place would change John. The drop itself still counts, from 5 to 6.
  EXPECT_EQ(Read("RA/USERS.BBS").size(), UserRecord::kSize);
  EXPECT_TRUE(Read("RA/USERS.BBS") == john);
  EXPECT_EQ(Hangmgr(), Bytes(Offender("Mary Jones", 6, 6)));
}

// The new record goes where the last whole one ends. An unfinished tail, here the 7 bytes of
// "partial", is overwritten; appending behind it would put every later record out of step.
TEST_F(NodeLogScanTest, NewNamesLandAfterTheLastWholeRecord) {
  struct Case {
    std::string file;
    std::string kept;
  } cases[] = {
      {"", ""},
      {Bytes(Offender("Mary Jones", 1, 1)) + "partial", Bytes(Offender("Mary Jones", 1, 1))},
  };
  for (const Case& c : cases) {
    Write("BBS/HANGMGR.DAT", c.file);
    Scan(NodeLogBuilder().Call("John Smith").LostCarrier().End());
    EXPECT_EQ(Hangmgr(), c.kept + Bytes(Offender("John Smith", 1, 1)));
  }
}

TEST_F(NodeLogScanTest, BadLogLinesAreReadPast) {
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end.
  std::string binary("\0\x01\xFF\x1A on-line \x1B[2J", 16);
  Scan(NodeLogBuilder()
           .Raw(std::string(5000, 'x') + " RA   Long Name on-line at 2400")  // cut at 255
           .LostCarrier()
           .End()
           .Raw("+ 22 Dec 10:15:00 Mary Jones on-line at 2400")  // no "RA": nobody to charge
           .LostCarrier()
           .PasswordFailure("a")
           .Exceeded()
           .NewUser()
           .End()
           .Raw(binary)  // a call without a name
           .Raw(std::string(3000, '\xFE'))
           .LostCarrier()
           .End()
           .Call("John Smith")
           .Raw(binary + "Lost carrier")
           .Line(std::string(4000, 'y')));  // the call never ends: the end of file does
  // Of all these drops only John's is charged. The first call's name lies beyond the cut, the
  // second line lacks "RA" and the third call has no name, while John's drop is found although
  // binary bytes stand before it on the line.
  EXPECT_EQ(Hangmgr(), Bytes(Offender("John Smith", 1, 1)));
  EXPECT_FALSE(Exists("BBS/NEWUSER.DAT"));
  EXPECT_EQ(Read("RA/USERS.BBS").size(), 2 * UserRecord::kSize);
}

// The node number replaces *N or *n in the path. A path without it names the same log for each
// node, so with two nodes John's single drop is counted twice.
TEST_F(NodeLogScanTest, NodesAndToggles) {
  struct Case {
    std::string log_path;
    uint16_t nodes;
    bool tracking, password, welcome;
    uint16_t total;
  } cases[] = {
      {"C:\\RA\\NODE*N.LOG", 1, true, false, false, 1},
      {"C:\\RA\\NODE*n.LOG", 3, true, false, false, 1},  // nodes 2 and 3 have no log
      {"C:\\RA\\NODE1.LOG", 2, true, false, false, 2},   // one log read for both nodes
      {"C:\\RA\\NODE*N.LOG", 0, true, true, true, 0},    // no node at all
      {"C:\\RA\\NODE*N.LOG", 1, false, true, true, 0},
      {"C:\\RA\\NODE*N.LOG", 1, false, false, false, 0},
  };
  for (const Case& c : cases) {
    ::unlink(Host("BBS/HANGMGR.DAT").c_str());
    ConfigRecord& config = run().config;
    config.SetSystemLogPath(c.log_path);
    config.SetSystemNodes(c.nodes);
    config.SetHangupTracking(c.tracking);
    config.SetPasswordWatchdog(c.password);
    config.SetWelcomeMessages(c.welcome);
    Scan(NodeLogBuilder().Call("John Smith").LostCarrier().End());
    std::string file = Hangmgr();
    OffenderRecord r;
    std::copy(file.begin(), file.end(), r.bytes().begin());
    // With no drop counted there is no file, the copy above moves nothing, and the total is taken
    // as 0.
    EXPECT_EQ(file.empty() ? 0 : r.Total(), c.total) << c.log_path << " " << c.nodes;
  }
}

TEST_F(NodeLogScanTest, NewUserLineWelcomesOnlyWhenOn) {
  Scan(NodeLogBuilder().Call("Mary Jones").NewUser().End());
  // One entry of 4 bytes: Mary has been noted once as welcomed.
  EXPECT_EQ(Read("BBS/NEWUSER.DAT").size(), 4u);
  ::unlink(Host("BBS/NEWUSER.DAT").c_str());
  run().config.SetWelcomeMessages(0);
  Scan(NodeLogBuilder().Call("Mary Jones").NewUser().End());
  EXPECT_FALSE(Exists("BBS/NEWUSER.DAT"));
}

// With the run state loaded, as a maintenance run has it: each scan is a run of its own.
class KeptNodeLogScanTest : public NodeLogScanTest {
 protected:
  // The base SetUp comes first, so that the configuration, users and templates are there before
  // the state is loaded.
  void SetUp() override {
    NodeLogScanTest::SetUp();
    NextRun();
  }
  // Ends one run and begins the next: the state is closed and loaded again from disk, so only what
  // was kept in the file reaches the next scan. An empty note means that the load had nothing to
  // report.
  void NextRun() {
    run().state.Close();
    std::string note;
    run().state.Load(platform(), "C:\\BBS\\", &note);
    ASSERT_EQ(note, "");
  }
  // The run log's claims of messages stored.
  size_t Sent(const std::string& line) {
    size_t n = 0;
    const std::string log = LogText();
    for (size_t at = 0; (at = log.find(line, at)) != std::string::npos; at += line.size()) ++n;
    return n;
  }
};

TEST_F(KeptNodeLogScanTest, EachEventOnceOverRunsOnAGrowingLog) {
  NodeLogBuilder log;
  log.Call("John Smith").PasswordFailure("a").PasswordFailure("b").Exceeded().End();
  log.Call("Mary Jones").Line("Reading mail");  // still on-line when the first run reads
  Scan(log);
  EXPECT_EQ(Sent("Sending watchdog message to John Smith."), 1u);
  EXPECT_FALSE(Exists("BBS/HANGMGR.DAT"));

  NextRun();
  // The second run finds Mary's drop without her log-on line, which the first run already read.
  // Her name must therefore come from the kept state.
  log.LostCarrier().End().Call("John Smith").LostCarrier().End();
  Scan(log);
  // A third run over an unchanged log must add nothing.
  NextRun();
  Scan(log);
  EXPECT_EQ(Sent("Sending watchdog message to John Smith."), 1u);
  EXPECT_EQ(Sent("Sent carrier warning message to Mary Jones."), 1u);
  EXPECT_EQ(Sent("Sent carrier warning message to John Smith."), 1u);
  EXPECT_EQ(Hangmgr(), Bytes(Offender("Mary Jones", 1, 1)) + Bytes(Offender("John Smith", 1, 1)));
}

// A last line without its line end may still be being written: the next run reads it
// again whole.
TEST_F(KeptNodeLogScanTest, UnfinishedLastLineIsReadAgain) {
  NodeLogBuilder log;
  log.Call("John Smith").Line("Reading mail").End();
  const std::string whole = NodeLogBuilder(log).Call("Mary Jones").LostCarrier().End().Text();
  const size_t call_line = whole.find("Mary Jones");
  // Cut inside the name, and inside "on-line".
  for (size_t cut : {call_line + 2, whole.find(" on-line", call_line) + 4}) {
    SCOPED_TRACE(cut);
    // Both files go before NextRun loads the state, so the second cut does not start from the
    // place in the log that the first one reached.
    std::filesystem::remove(Host("BBS/ORVANE.STA"));
    std::filesystem::remove(Host("BBS/HANGMGR.DAT"));
    NextRun();
    Scan(whole.substr(0, cut));
    NextRun();
    Scan(whole);
    EXPECT_EQ(Hangmgr(), Bytes(Offender("Mary Jones", 1, 1)));
  }
}

TEST_F(KeptNodeLogScanTest, MessageNotStoredLeavesItsEventAndTheRestForTheNextRun) {
  const NodeLogBuilder log =
      NodeLogBuilder().Call("John Smith").LostCarrier().End().Call("Mary Jones").NewUser().End();
  run().config.SetMsgBasePath("Q:\\NOWHERE\\");  // an invalid drive: nothing can be stored
  Scan(log);
  // The drop is counted although its warning could not be stored. The next run must then send the
  // warning without counting again, which the same comparison after two more runs checks.
  EXPECT_EQ(Hangmgr(), Bytes(Offender("John Smith", 1, 1)));
  EXPECT_FALSE(Exists("BBS/NEWUSER.DAT"));  // Mary's call was not read
  const std::vector<std::string> lines = Lines();
  // Both the console and the run log must say that part of the log was left.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " \xFA The rest of C:\\RA\\NODE1.LOG is left for the next run."),
            lines.end());
  EXPECT_NE(LogText().find("\xFA The rest of C:\\RA\\NODE1.LOG is left for the next run.\r\n"),
            std::string::npos);

  NextRun();
  run().config.SetMsgBasePath("C:\\RA\\MSGBASE\\");
  Scan(log);
  NextRun();
  Scan(log);
  EXPECT_EQ(Hangmgr(), Bytes(Offender("John Smith", 1, 1)));  // counted once
  EXPECT_EQ(Sent("Sent carrier warning message to John Smith."), 1u);
  EXPECT_EQ(Sent("Sent newuser welcome message to Mary Jones."), 1u);
  EXPECT_EQ(Read("BBS/NEWUSER.DAT").size(), 4u);
}

// The level is lowered first and the message follows: one that cannot be stored now is
// sent by the next run, which finds the drop begun and counts nothing again.
TEST_F(KeptNodeLogScanTest, AccessDropNotStoredLowersTheLevelAndTheNextRunSendsTheMessage) {
  fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"), {{"Mary Jones", 5, 5}});
  const NodeLogBuilder log = NodeLogBuilder().Call("Mary Jones").LostCarrier().End();
  run().config.SetMsgBasePath("Q:\\NOWHERE\\");
  Scan(log);
  // The level falls to 5 even though no message could be stored.
  EXPECT_EQ(UserOnDisk(1).SecurityLevel(), 5);
  EXPECT_EQ(Sent("Sent access drop message to Mary Jones."), 0u);
  NextRun();
  run().config.SetMsgBasePath("C:\\RA\\MSGBASE\\");
  // Mary already has level 5 now, and a fresh drop at that level is only counted and brings no
  // message. The message can come only because the drop was kept as begun.
  Scan(log);
  EXPECT_EQ(UserOnDisk(1).SecurityLevel(), 5);
  EXPECT_EQ(Sent("Sent access drop message to Mary Jones."), 1u);
  // Five drops and this one make 6. Counting it again in the second run would give 7.
  EXPECT_EQ(Hangmgr(), Bytes(Offender("Mary Jones", 6, 6)));
}

}  // namespace
}  // namespace orv::account_test
