/*
 * Checks how ages and ordinals are worked out, how a user is greeted on the birthday, and how the
 * list of today's and tomorrow's birthdays is made from a template. The greeting tests lay down
 * user records and templates, read record 0 into the run, call BirthdayStep and compare its return
 * value, the console, the run log and the pauses. The record has to be read first, because the
 * step finds its user in the run. The list tests write a template, run WriteBirthdayList and
 * compare the whole bulletin byte for byte.
 */
#include "maint/birthdays.h"

#include <filesystem>

#include "tests/maint/account_step_fixture.h"

namespace orv::account_test {
namespace {

using fixture::User;

const std::string kEsc = "\x1B";
// Closes each bulletin after the template's own text, even when Ctrl-Z cuts the template short, so
// the expected texts below end with it.
const std::string kFooter = "\r\n\x1B[0;30;1m --- Orvane 1.00";

// The age is the year's last two digits less those of the birth date, plus 100 when that gives
// zero or less: 3 - 99 + 100 = 4, and 96 - 96 gives 100, not 0. Month and day play no part. A
// field that is no number counts as 0, so "xx" gives 96, as does "5 " with its trailing blank,
// while " 5" and "+5" read as 5 and "$A" as hexadecimal 10.
TEST(UserAgeTest, TwoDigitYearRule) {
  struct Case {
    int year;
    std::string birth_date;
    uint16_t age;
  } cases[] = {
      {1996, "01-01-70", 26},
      {2000, "01-01-70", 30},
      {1996, "01-01-96", 100},
      {2003, "12-31-99", 4},
      {1996, "01-01-95", 1},
      {1996, "01-01-xx", 96},
      {1996, "", 96},
      {2005, "07-18-05", 100},
      // A field that is not two digits is read as a number by the general rules.
      {1996, "01-01- 5", 91},
      {1996, "01-01-+5", 91},
      {1996, "01-01-7", 89},
      {1996, "01-01-$A", 86},
      {1996, "01-01-5 ", 96},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserAge(c.year, c.birth_date), c.age) << c.year << " " << c.birth_date;
  }
}

class BirthdaysTest : public AccountStepTest {
 protected:
  void SetUp() override { run().config.SetBirthdayBulletin("C:\\BBS\\BDAY.ANS"); }
  // Each call replaces the template and runs the list again, so a test may call it repeatedly. The
  // template is BBS/BDAY.TXT whatever path the bulletin is configured with.
  std::string Bulletin(const std::string& tmpl) {
    Write("BBS/BDAY.TXT", tmpl);
    WriteBirthdayList(run());
    return Read("BBS/BDAY.ANS");
  }
};

// The last two digits decide before the last one does: 111 to 113 take "th" like 11 to 13, while
// 101 and 122 follow their last digit.
TEST(OrdinalTextTest, EndingsByTheLastDigitsTeensApart) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},
      {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},
      {23, "23rd"},   {30, "30th"},   {100, "100th"}, {101, "101st"}, {111, "111th"},
      {112, "112th"}, {113, "113th"}, {122, "122nd"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(OrdinalText(value), text) << value;
}

// The user's language number is the template's extension, so language 2 needs BDAY.2. The step
// returns the age, which also appears as an ordinal in the console line.
TEST_F(BirthdaysTest, StepOnTheBirthdayShowsLogsAndPauses) {
  Users({{.name = "John Smith", .birth_date = "07-18-70", .language = 2}});
  Template("BDAY.2");
  ASSERT_TRUE(run().users.Read(0).ok());
  EXPECT_EQ(BirthdayStep(run(), {}), 26);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         " \xF9 Today is John Smith's 26th Birthday!",
                         " \xFA Sending Happy Birthday Message (BDAY.2).",
                     }));
  EXPECT_EQ(LogText(), "\xFA Happy birthday message has been sent to John Smith.\r\n");
  EXPECT_EQ(Pauses(), std::vector<uint32_t>{1000});
}

// With the run state loaded a user is greeted once a day, however many runs there are;
// a message that could not be stored is sent by the next run.
TEST_F(BirthdaysTest, OneGreetingADayOverRuns) {
  Users({{.name = "John Smith", .birth_date = "07-18-70", .language = 2}});
  Template("BDAY.2");
  const std::string sent = "\xFA Happy birthday message has been sent to John Smith.\r\n";
  // Stands for one whole run: the state is closed and loaded again, so a greeting is remembered
  // only if it reached the disk. The ASSERT leaves just this lambda, not the test.
  auto step = [this](const char* base) {
    run().state.Close();
    std::string note;
    run().state.Load(platform(), "C:\\BBS\\", &note);
    run().config.SetMsgBasePath(base);
    ASSERT_TRUE(run().users.Read(0).ok());
    BirthdayStep(run(), {});
  };
  step("Q:\\NOWHERE\\");  // nothing can be stored
  EXPECT_EQ(LogText().find(sent), std::string::npos);
  step("C:\\RA\\MSGBASE\\");
  step("C:\\RA\\MSGBASE\\");
  // Equal first and last positions mean one greeting at most, but they are also equal when there
  // is none, so the next check is needed to prove there was one.
  EXPECT_EQ(LogText().find(sent), LogText().rfind(sent));
  EXPECT_NE(LogText().find(sent), std::string::npos);
  Today(1997, 7, 18);  // a year on: greeted again
  step("C:\\RA\\MSGBASE\\");
  EXPECT_NE(LogText().find(sent), LogText().rfind(sent));
}

// Without a template for the user's language (a missing file or a link to nothing) no
// message is sent, and the console and the run log say so.
TEST_F(BirthdaysTest, StepWithoutTheLanguagesTemplateSaysNoMessageWasSent) {
  Users({{.name = "John Smith", .birth_date = "07-18-70", .language = 0}});
  // Only another language's template exists, which shows that the step does not fall back on it.
  Template("BDAY.1");
  for (bool dangling : {false, true}) {
    if (dangling) std::filesystem::create_symlink("GONE.0", Host("BBS/BDAY.0"));
    // The console and the log keep growing over both rounds, so each round compares only what was
    // added after these marks.
    const size_t lines_before = Lines().size(), log_before = LogText().size();
    ASSERT_TRUE(run().users.Read(0).ok());
    EXPECT_EQ(BirthdayStep(run(), {}), 26);
    const std::string missing = "\xFA No birthday message sent to John Smith: BDAY.0 not found.";
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + lines_before, lines.end()),
        (std::vector<std::string>{" \xF9 Today is John Smith's 26th Birthday!", " " + missing}))
        << dangling;
    EXPECT_EQ(LogText().substr(log_before), missing + "\r\n") << dangling;
  }
  EXPECT_FALSE(Exists("RA/MSGBASE/MSGHDR.BBS"));
}

// Born on 07-19-70 and seen on 18 July 2000, the user is already 30: the age goes by the year
// alone, a day before the birthday.
TEST_F(BirthdaysTest, StepOnAnotherDayOnlySetsTheAge) {
  Users({{.name = "John Smith", .birth_date = "07-19-70"}});
  ASSERT_TRUE(run().users.Read(0).ok());
  Today(2000, 7, 18);
  EXPECT_EQ(BirthdayStep(run(), {}), 30);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(LogText(), "");
  EXPECT_TRUE(Pauses().empty());
}

TEST_F(BirthdaysTest, ListsAreCentredAndInactiveUsersListed) {
  Users({{.name = "Ann Jansen", .birth_date = "07-18-70"},       // 10 characters
         {.name = "Bob", .level = 0, .birth_date = "07-18-80"},  // listed all the same
         {.name = "Carla Tomorrow", .birth_date = "07-19-71"},
         {.name = "Dirk Later", .birth_date = "07-20-72"}});
  std::string out = Bulletin("Today:\r\n%T\r\nTomorrow:\r\n%W");
  // Names are centred on 80 columns, rounding down: (80 - 10) / 2 = 35 blanks for Ann and (80 - 3)
  // / 2 = 38 for Bob. Tomorrow's names get cursor moves in place of blanks, far left and then 33
  // to the right for 14 characters. Each name brings its own line end, hence the empty line after
  // Bob.
  EXPECT_EQ(out, "Today:\r\n" + std::string(35, ' ') + "Ann Jansen\r\n" + std::string(38, ' ') +
                     "Bob\r\n\r\nTomorrow:\r\n" + kEsc + "[255D" + kEsc + "[33CCarla Tomorrow\r\n" +
                     kFooter);
  EXPECT_EQ(LogText(), "\xFA Today's Birthday list has been generated.\r\n");
  EXPECT_EQ(Lines().back(), " \xFA Generating Today's & Tomorrow's Birthday List ..");
}

// Tomorrow is the day number plus one within the same month, so on 31 July a birthday on 1 August
// is not found and the text for an empty list appears instead. The small letters %t and %w work
// like the capitals.
TEST_F(BirthdaysTest, NoCarryIntoTheNextMonth) {
  Users({{.name = "First Of August", .birth_date = "08-01-70"}});
  Today(1996, 7, 31);
  EXPECT_EQ(Bulletin("%t%w"), std::string(31, ' ') + "No Birthdays Today\r\n" + kEsc + "[255D" +
                                  kEsc + "[29CNo Birthdays Tomorrow\r\n" + kFooter);
}

TEST_F(BirthdaysTest, TemplateCodes) {
  Users({{.name = "Ann Jansen", .birth_date = "01-01-70"}});
  struct Case {
    std::string tmpl, body;
  } cases[] = {
      {"%D|%d", "07-18-1996|07-18-1996"},
      {"%B %S %F", "Harbour Light BBS Gerrit Vandenberg Orvane Robot"},
      {"%X %% 100%", "%X %% 100%"},     // unknown codes as they stand; a last "%" alone
      {"before\x1A%Tafter", "before"},  // Ctrl-Z ends the template
      {"line\r\n", "line\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bulletin(c.tmpl), c.body + kFooter) << c.tmpl;
  }
}

TEST_F(BirthdaysTest, WithoutTemplateNothingHappens) {
  Users({});
  WriteBirthdayList(run());
  EXPECT_FALSE(Exists("BBS/BDAY.ANS"));
  EXPECT_TRUE(Lines().empty());
}

// The failure shows on the console only. The log stays empty because the line saying that the list
// was generated is written just for a finished bulletin.
TEST_F(BirthdaysTest, BulletinThatCannotBeCreated) {
  Users({});
  run().config.SetBirthdayBulletin("C:\\NOWHERE\\BDAY.ANS");
  Write("BBS/BDAY.TXT", "%T");
  WriteBirthdayList(run());
  EXPECT_EQ(Lines().back(), " \xFA Error creating C:\\NOWHERE\\BDAY.ANS");
  EXPECT_EQ(LogText(), "");
}

}  // namespace
}  // namespace orv::account_test
