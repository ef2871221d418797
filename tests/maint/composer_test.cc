/*
 * Checks how message text is made and posted, from single string steps up to stored messages. The
 * first tests call the string helpers alone, and the TemplateLineTest cases run whole template
 * lines through macros, directives and colour codes. The later tests post templates or ready lines
 * into a Hudson base and read them back, or make an open, read or store fail and compare what
 * reaches the console and the run log. Configuration and base directory must be in place before a
 * post can succeed.
 */
#include "maint/composer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "msgbase/message_base.h"
#include "tests/e2e/held_lock.h"
#include "tests/maint/run_test_support.h"

namespace orv {
namespace {

using runtest::RunHarness;

// Matching ignores case, and the search goes on behind the inserted value, so a value that holds
// its own macro cannot loop. In the last case 240 letters and a 20-character value would make 260;
// the cut at 255 leaves 15 characters of the value.
TEST(ComposerTest, ReplaceMacroReplacesEveryOccurrenceOnce) {
  struct Case {
    std::string line, macro, value, expected;
  };
  const Case cases[] = {
      {"Hello %firstname%!", "%FIRSTNAME%", "John", "Hello John!"},
      {"%AGE% and %Age%", "%AGE%", "30", "30 and 30"},
      {"no macro here", "%AGE%", "30", "no macro here"},
      // The inserted text is not searched again.
      {"[%USERNAME%]", "%USERNAME%", "a %USERNAME% b", "[a %USERNAME% b]"},
      {"%CD%%CD%", "%CD%", "%cd%", "%cd%%cd%"},
      {"x%DATE%", "%DATE%", "", "x"},
      {std::string(240, 'a') + "%BBSNAME%", "%BBSNAME%", "01234567890123456789",
       std::string(240, 'a') + "012345678901234"},  // cut at 255
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceMacro(c.line, c.macro, c.value), c.expected) << c.line;
  }
}

TEST(ComposerTest, FirstWordIsTheTextBeforeTheFirstBlank) {
  EXPECT_EQ(FirstWord("John Smith"), "John");
  EXPECT_EQ(FirstWord("Cher"), "Cher");
  EXPECT_EQ(FirstWord(" Lead"), "");
  EXPECT_EQ(FirstWord(""), "");
}

// A code is a pipe and two digits from 00 to 15. From 08 up it is the bright form of the colour
// eight lower: 12 is bright 4, red, hence 1;31. Numbers follow the PC colour order, so 01 is blue,
// ANSI 34. In "||15" the first pipe starts no code and stays.
TEST(ComposerTest, PipeColoursBecomeAnsiSequences) {
  const std::pair<std::string, std::string> cases[] = {
      {"|12Warning|07", "\x1b[1;31mWarning\x1b[0;37m"},
      {"|00|01|02|03", "\x1b[0;30m\x1b[0;34m\x1b[0;32m\x1b[0;36m"},
      {"|08|15", "\x1b[1;30m\x1b[1;37m"},
      {"|16 |1 |a |", "|16 |1 |a |"},  // not codes
      {"||15", "|\x1b[1;37m"},
      {"100% |05", "100% \x1b[0;35m"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(PipeColours(line), expected) << line;
  // The expanded line is a text of at most 255 characters.
  std::string many;
  // 85 codes of three characters make exactly 255, so the input is within the limit. Each grows to
  // seven characters, 595 in all, and it is the result that is cut.
  for (int i = 0; i < 85; ++i) many += "|15";
  EXPECT_EQ(PipeColours(many).size(), 255u);
}

// A Hudson id is H, the board padded to at least three digits, and the path with one closing
// backslash; 1234 keeps all four digits. A JAM id is J and the path without its closing backslash,
// and the board number does not enter it.
TEST(ComposerTest, AreaIdForHudsonAndJam) {
  struct Case {
    bool jam;
    std::string path;
    uint16_t board;
    std::string expected;
  };
  const Case cases[] = {
      {false, "D:\\RA\\MSGBASE", 7, "H007D:\\RA\\MSGBASE\\"},
      {false, "D:\\RA\\MSGBASE\\", 7, "H007D:\\RA\\MSGBASE\\"},
      {false, "C:\\MB\\", 200, "H200C:\\MB\\"},
      {false, "C:\\MB\\", 1234, "H1234C:\\MB\\"},
      {true, "D:\\RA\\JAM\\AUTO\\", 7, "JD:\\RA\\JAM\\AUTO"},
      {true, "D:\\RA\\JAM\\AUTO", 7, "JD:\\RA\\JAM\\AUTO"},
  };
  for (const Case& c : cases) {
    ConfigRecord config;
    config.SetUseJamBase(c.jam ? 1 : 0);
    config.SetMsgBasePath(c.path);
    EXPECT_EQ(AreaId(config, c.board), c.expected) << c.path;
  }
}

// Expands single lines against fixed values. The subject lives through the whole test, so a
// directive's effect is still there after the call, while each call to Expand starts with an empty
// body.
class TemplateLineTest : public ::testing::Test {
 protected:
  TemplateLineTest() {
    ConfigRecord& c = h_.run.config;
    c.SetSysOpName("Gerrit Vandenberg");
    c.SetBbsName("The Quiet Harbour");
    c.SetSenderName("Orvane Robot");
  }
  std::vector<std::string> Expand(const std::string& line) {
    std::vector<std::string> body;
    ExpandTemplateLine(h_.run, macros_, line, &subject_, &body);
    return body;
  }

  RunHarness h_;
  // `target` is the value behind both %MSGS% and %KBYTES%, and `drops` the one behind %CD%; the
  // date comes from the run.
  MacroContext macros_{.user_name = "John Smith", .age = 30, .target = 250, .drops = 3};
  std::string subject_ = "Caller's subject";
};

TEST_F(TemplateLineTest, EveryMacroInAnyCase) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Expand("Hello %firstname%, you are %AGE% today!"), V{"Hello John, you are 30 today!"});
  EXPECT_EQ(Expand("%cd%/%Date%/%msgs%/%KBYTES%"), V{"3/07-18-1996/250/250"});
  EXPECT_EQ(Expand("%SYSOPNAME%/%sysopfirst%/%BBSNAME%"),
            V{"Gerrit Vandenberg/Gerrit/The Quiet Harbour"});
  EXPECT_EQ(Expand("%FROMNAME%/%FromFirst%/%USERNAME%"), V{"Orvane Robot/Orvane/John Smith"});
  // An empty template line still yields one empty body line, whereas a directive line yields none.
  EXPECT_EQ(Expand(""), V{""});
  EXPECT_EQ(subject_, "Caller's subject");
}

// The directive works anywhere in the line: text before it is lost, and the rest, with its macros
// expanded, becomes the subject. Blanks after the colon are kept, and 150 letters are cut to 100.
TEST_F(TemplateLineTest, SubjectDirectiveSetsTheSubjectAndWritesNothing) {
  EXPECT_TRUE(Expand("%SUBJECT:Welcome %USERNAME%").empty());
  EXPECT_EQ(subject_, "Welcome John Smith");
  EXPECT_TRUE(Expand("leading text %subject:  two blanks|12").empty());
  EXPECT_EQ(subject_, "  two blanks|12");  // no pipe translation in a subject
  EXPECT_TRUE(Expand("%SUBJECT:" + std::string(150, 's')).empty());
  EXPECT_EQ(subject_, std::string(100, 's'));
}

TEST_F(TemplateLineTest, PasswordListLineBecomesItsEntries) {
  // A semicolon ends an entry, so the unended "dangling" is dropped. Entries are copied without
  // expanding macros or colour codes, and the text around the directive is lost.
  macros_.password_list = "secret;%USERNAME%|12;dangling";
  EXPECT_EQ(Expand("Tried: %pwdlist% (ignored)"),
            (std::vector<std::string>{"secret", "%USERNAME%|12"}));
  macros_.password_list.clear();
  EXPECT_TRUE(Expand("%PWDLIST%").empty());
}

// Each macro in turn replaces its occurrences in the line as the macros before it left
// it: a value may hold a macro that comes later, or close the gap between a macro's
// halves, and the line stays cut at 255 after every replacement.
TEST_F(TemplateLineTest, MacrosApplyInTurnToWhatTheEarlierOnesLeft) {
  struct Case {
    std::string bbs_name, line, expected;
  };
  // After 245 letters ten characters still fit. Of "%BBSNAME%%CD%" that leaves "%BBSNAME%%", so a
  // lone percent sign remains and %CD% is never seen; the other way round %CD% becomes 3, but
  // "%BBSNA" is no macro any more. The cut thus also comes before the first replacement, and a
  // shorter value does not bring lost text back.
  const std::string long_text(245, 'x');
  const Case cases[] = {
      {"%UserName%'s board", "Welcome to %BBSNAME%", "Welcome to John Smith's board"},
      {"", "%USER%BBSNAME%NAME% and %user%bbsname%", "John Smith and %user"},
      {"%AGE%", "%BBSNAME% %bbsname%", "%AGE% %AGE%"},  // %AGE% came first
      {"Harbour", long_text + "%BBSNAME%%CD%", long_text + "Harbour%"},
      {"Harbour", long_text + "%CD%%BBSNAME%", long_text + "3%BBSNA"},
      {"Harbour", long_text + "%bbsname%|12", long_text + "Harbour|"},
      {"A|1", "%BBSNAME%5 |0|07|", "A\x1b[1;37m |0\x1b[0;37m|"},
  };
  // The board name "A|1" joins the 5 after its macro to form |15, which works because colours are
  // translated after the macros.
  for (const Case& c : cases) {
    h_.run.config.SetBbsName(c.bbs_name);
    EXPECT_EQ(Expand(c.line), std::vector<std::string>{c.expected}) << c.line;
  }
  // The subject directive is looked for after macro replacement, so a value can bring one in.
  h_.run.config.SetBbsName("%Subject:Set %FIRSTNAME%");
  EXPECT_TRUE(Expand("Ignored %BBSNAME%").empty());
  EXPECT_EQ(subject_, "Set John");
  // The password list directive counts in the line's first 255 characters only.
  macros_.password_list = "one;";
  // 240 letters and the nine characters of the directive make 249 and fit; behind 300 letters it
  // is cut away and plain text remains.
  EXPECT_EQ(Expand(std::string(240, 'p') + "%PwdList%"), std::vector<std::string>{"one"});
  EXPECT_EQ(Expand(std::string(300, 'p') + "%PwdList%"),
            std::vector<std::string>{std::string(255, 'p')});
}

TEST_F(TemplateLineTest, UserTextsWithPipesAndPercentSignsAreInsertedAsTheyAre) {
  macros_.user_name = "Joe |12Red 100%AGE%";
  // The user macro comes after %AGE%, so the name's percent text is not expanded;
  // its pipe code is translated like any text of the line.
  EXPECT_EQ(Expand("To %USERNAME%"), (std::vector<std::string>{"To Joe \x1b[1;31mRed 100%AGE%"}));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Both files share one subject: T2 has no directive, so it gets the one T1 set instead of the
// given one. Names passed in capitals are stored with a capital only at the start of each word.
TEST(PostTemplateMessageTest, EveryMatchingFileIsPostedAndASubjectLineCarriesOn) {
  runtest::RunHarness h;
  orv::Run& run = h.run;
  run.config.SetMsgBasePath("C:\\MB");
  run.config.SetSenderName("Orvane Robot");
  h.Write("BBS/T1.TXT", "%SUBJECT:Set by the first\r\nOne\r\n");
  h.Write("BBS/T2.TXT", "Two %USERNAME% %AGE%\r\n");
  run.users.record().SetUserName("Not In The Context");  // the macros take the context only
  h.Write("MB/.keep", "");
  PostTemplateMessage(run, "C:\\BBS\\T?.TXT", "Given", "SYSTEM OPERATOR", "JOHN SMITH", 7,
                      {.user_name = "Ann Lee", .age = 41});

  std::unique_ptr<MessageBase> area;
  ASSERT_TRUE(OpenArea(h.platform, &area, "H007C:\\MB\\").ok());
  std::vector<std::string> seen;
  for (area->SeekFirst(1); area->SeekFound(); area->SeekNext()) {
    area->ReadHeader();
    area->StartText();
    std::string text;
    while (!area->EndOfText()) text += area->ReadChar();
    seen.push_back(area->GetFrom() + "|" + area->GetTo() + "|" + area->GetSubject() + "|" + text);
  }
  (void)CloseArea(&area);
  // Stored lines end in a bare CR. The text opens with the PID line and closes with one extra CR,
  // hence two after the last template line.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "System Operator|John Smith|Set by the first|\x01PID: Orvane 1.00+\rOne\r\r",
                      "System Operator|John Smith|Set by the first|\x01PID: Orvane 1.00+\rTwo Ann "
                      "Lee 41\r\r"}));
}

// A failed message gives two console lines, the cause and then the template with its recipient.
// Four lines from three calls show that a pattern without a match prints nothing.
TEST(PostTemplateMessageTest, FailuresAreShownAndNothingIsStored) {
  runtest::RunHarness h;
  h.run.config.SetMsgBasePath("C:\\MISSING\\DIR\\");
  h.Write("BBS/T1.TXT", "One\r\n");
  PostTemplateMessage(h.run, "C:\\BBS\\T1.TXT", "s", "a", "b", 1, {});
  PostTemplateMessage(h.run, "C:\\BBS\\NONE.TXT", "s", "a", "b", 1, {});  // no match: nothing
  // A template that is found but cannot be opened: the area is not even tried.
  h.run.config.SetMsgBasePath("C:\\MB\\");
  h.Write("MB/.keep", "");
  h.platform.on_open = [](const std::string& p) {  // held by another program
    return p == "C:\\BBS\\T1.TXT" ? Status::Error(dos::kAccessDenied, p) : Status::Ok();
  };
  PostTemplateMessage(h.run, "C:\\BBS\\T1.TXT", "s", "a", "b", 1, {});
  EXPECT_EQ(h.recorder.lines,
            (std::vector<std::string>{"\xFA Unable to open msg base: H001C:\\MISSING\\DIR\\",
                                      "\xFA Message not sent: C:\\BBS\\T1.TXT to B",
                                      "\xFA Unable to open msg text file: C:\\BBS\\T1.TXT",
                                      "\xFA Message not sent: C:\\BBS\\T1.TXT to B"}));
  EXPECT_NE(access(h.Host("MB/MSGINFO.BBS").c_str(), F_OK), 0);
}

TEST(PostTemplateMessageTest, AMessageThatCannotBeStoredIsShown) {
  runtest::RunHarness h;
  h.run.config.SetMsgBasePath("C:\\MB\\");
  h.Write("MB/.keep", "");
  h.Write("BBS/T1.TXT", "One\r\n");
  PostTemplateMessage(h.run, "C:\\BBS\\T1.TXT", "s", "a", "b", 1, {});  // makes the base
  // Another program holds the base lock for longer than the store retries.
  e2e::HeldLock lock(h.Host("MB/MSGINFO.BBS"), 406, 2);
  ASSERT_TRUE(lock.held());
  PostTemplateMessage(h.run, "C:\\BBS\\T1.TXT", "s", "a", "b", 1, {});
  lock.Release();
  EXPECT_FALSE(h.platform.delays.empty());
  EXPECT_EQ(h.recorder.lines,
            (std::vector<std::string>{
                "\xFA Unable to store message in msg base: H001C:\\MB\\",
                "  lock held by another program: C:\\MB\\MSGINFO.BBS (gave up after 15 s)",
                "\xFA Message not sent: C:\\BBS\\T1.TXT to B"}));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Lists an area's messages as recipient, subject and text. An area that cannot be opened gives an
// empty list, so a test that expects a message fails at its comparison.
std::vector<std::string> StoredTexts(Platform& platform, const std::string& area_id) {
  std::unique_ptr<MessageBase> area;
  std::vector<std::string> seen;
  if (!OpenArea(platform, &area, area_id).ok()) return seen;
  for (area->SeekFirst(1); area->SeekFound(); area->SeekNext()) {
    area->ReadHeader();
    area->StartText();
    std::string text;
    while (!area->EndOfText()) text += area->ReadChar();
    seen.push_back(area->GetTo() + "|" + area->GetSubject() + "|" + text);
  }
  (void)CloseArea(&area);
  return seen;
}

// Lines that users' names put into the run log go into the report as they are: a
// directive or macro in them neither sets the subject, nor drops a line, nor expands.
TEST(PostTextMessageTest, LinesAreTextWhateverTheyHold) {
  runtest::RunHarness h;
  h.run.config.SetMsgBasePath("C:\\MB\\");
  h.Write("MB/.keep", "");
  const std::vector<std::string> lines = {
      "\xFA Hack %SUBJECT:Owned has exceeded upload (k) expectations.",
      "\xFA Pwd %PWDLIST% Guy dropped carrier!", "\xFA %USERNAME% %DATE% |12Red", ""};
  // The body comes from `lines`, as the test writes no such log file. Colour codes are still
  // translated, and the empty last line adds a CR of its own before the closing one.
  const Posted posted =
      PostTextMessage(h.run, "C:\\BBS\\ORVANE.LOG", lines, "Maintenance report for 07-18-1996",
                      "Orvane", "GERRIT VANDENBERG", 1);
  EXPECT_EQ(posted.stored, 1u);
  EXPECT_EQ(StoredTexts(h.platform, "H001C:\\MB\\"),
            std::vector<std::string>{
                "Gerrit Vandenberg|Maintenance report for 07-18-1996|\x01PID: Orvane 1.00+\r"
                "\xFA Hack %SUBJECT:Owned has exceeded upload (k) expectations.\r"
                "\xFA Pwd %PWDLIST% Guy dropped carrier!\r"
                "\xFA %USERNAME% %DATE% \x1b[1;31mRed\r\r\r"});
}

// A template that is there but cannot be read to its end sends nothing: found so before
// the message is announced, it is said as a missing one is; failing only later, the
// message is named as not sent.
TEST(TemplateFoundTest, ATemplateThatCannotBeReadSendsNothingAndSaysSo) {
  runtest::RunHarness h;
  h.run.config.SetMsgBasePath("C:\\MB\\");
  h.Write("MB/.keep", "");
  h.Write("BBS/FILESK.0", std::string(3000, 't') + "\r\nThanks\r\n");
  ASSERT_TRUE(RunLog::CreateIfMissing(h.platform, "C:\\BBS\\ORVANE.LOG", "09:07:03").ok());
  ASSERT_TRUE(h.run.log.Open(h.platform, "C:\\BBS\\ORVANE.LOG").ok());
  int reads = 0;
  bool failing = true;
  // Reads are counted only for this template and only while `failing` is set, because the
  // condition stops before the increment otherwise. Odd reads succeed and even ones fail, so a
  // further pass over the file again gets one good block and then the error.
  h.platform.fail_read = [&](File& file) {
    const std::string& path = file.Name();
    // The first block reads; the second fails, as a bad sector would.
    if (!path.ends_with("FILESK.0") || !failing || ++reads % 2 == 1) return Status::Ok();
    return Status::Error(31, path, "read");
  };
  EXPECT_FALSE(TemplateFound(h.run, "FILESK.0", "thank-you message", "John Smith"));
  failing = false;
  EXPECT_TRUE(TemplateFound(h.run, "FILESK.0", "thank-you message", "John Smith"));
  failing = true;
  reads = 0;
  const Posted posted = PostTemplateMessage(h.run, "C:\\BBS\\FILESK.0", "Thanks", "Orvane",
                                            "John Smith", 1, {.user_name = "John Smith"});
  EXPECT_EQ(posted.stored, 0u);
  EXPECT_EQ(posted.failed, 1u);
  // No base was made, so the template has to be read through before the area is created.
  EXPECT_FALSE(std::filesystem::exists(h.Host("MB/MSGINFO.BBS")));
  ASSERT_TRUE(h.run.log.Close().ok());
  ASSERT_GE(h.recorder.lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(h.recorder.lines.end() - 2, h.recorder.lines.end()),
            (std::vector<std::string>{"\xFA Unable to open msg text file: C:\\BBS\\FILESK.0",
                                      "\xFA Message not sent: C:\\BBS\\FILESK.0 to John Smith"}));
  // The text sought spans two adjacent log lines, so the successful TemplateFound call between the
  // two failures logged nothing.
  EXPECT_NE(h.Read("BBS/ORVANE.LOG")
                .find("\xFA No thank-you message sent to John Smith: FILESK.0 could not be "
                      "read (error 31).\r\n\xFA Message not sent: C:\\BBS\\FILESK.0 to John "
                      "Smith (template could not be read, error 31)\r\n"),
            std::string::npos)
      << h.Read("BBS/ORVANE.LOG");
}

}  // namespace
}  // namespace orv
