// The real orvane on a sample installation on chosen days: the birthday message with the
// user's age (the two-digit year rule across 2000) and the birthday list bulletin byte
// for byte, including the last day of a month.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"

namespace orv::e2e {
namespace {

using fixture::User;

const std::string kEsc = "\x1B";
// The list from %w ends with its own line break and the template adds none, so the leading "\r\n"
// here gives an empty line before the footer.
const std::string kFooter = "\r\n\x1B[0;30;1m --- Orvane 1.00";

struct Day {
  int year, month, day;
};

// The constructor does the whole run and keeps the console lines; the accessors then read back
// what that run stored. A wrong exit code is reported without stopping the test.
class BirthdayRun {
 public:
  // With `no_language_zero` the sample's BDAY.0 is removed and the run posts its report.
  BirthdayRun(const Day& d, const std::vector<User>& users, bool no_language_zero = false)
      : inst_(LocalTime{d.year, d.month, d.day, 9, 7, 3, 0, 0}) {
    // Config is read after this call, so the switches set below are added to a configuration with
    // the maintenance toggles off.
    inst_.QuietConfig();
    ConfigRecord c = inst_.Config();
    c.SetBirthdayMessages(1);
    c.SetBirthdayList(1);
    // The report is itself posted as a message, so it stays off in the runs that check for
    // birthday messages alone.
    c.SetMaintenanceReport(no_language_zero);
    inst_.SetConfig(c);
    fixture::WriteUsers(inst_.Host("RA/MSGBASE/USERS.BBS"), users);
    if (no_language_zero) inst_.Remove("BBS/BDAY.0");
    // The "th" is plain template text: at age 21 the message reads "21th" while the console line
    // has "21st".
    inst_.Write("BBS/BDAY.1", "Happy %AGE%th birthday, %FIRSTNAME%!\r\n");
    inst_.Write("BBS/BDAY.TXT", "Birthdays at %b on %D\r\n%T\r\nTomorrow:\r\n%w");
    ProgramResult r = inst_.Orvane({}, {"ORVN=C:\\BBS\\"});
    EXPECT_EQ(r.exit_code, 0);
    lines_ = SplitLines(r.out);
  }
  std::string Bulletin() const { return inst_.Read("RA/TXT/BDAY!.ANS"); }
  bool Shown(const std::string& cp437) const {
    return std::find(lines_.begin(), lines_.end(), Utf8(cp437)) != lines_.end();
  }
  std::vector<std::string> Bodies() const {
    std::vector<std::string> out;
    for (const StoredMessage& m : inst_.Messages(Installation::SampleArea())) {
      for (const std::string& l : m.body) out.push_back(l);
    }
    return out;
  }
  // "to|subject|text" of each message.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const StoredMessage& m : inst_.Messages(Installation::SampleArea())) {
      // The text is the second body line; a shorter body gives an empty text instead of an index
      // past its end.
      out.push_back(m.to + "|" + m.subject + "|" + (m.body.size() > 1 ? m.body[1] : ""));
    }
    return out;
  }

 private:
  Installation inst_;
  std::vector<std::string> lines_;
};

TEST(OrvaneBirthdayTest, MessageWithTheAgeAcrossTheCentury) {
  // With birth year "70", 1996 gives 26 and 2000 gives 30, where subtracting bare two-digit years
  // would give -70. The second user, born a day later, must get no message.
  struct Case {
    Day day;
    const char* age;
    const char* ordinal;
  } cases[] = {
      {{1996, 7, 18}, "26", "26th"}, {{2000, 7, 18}, "30", "30th"}, {{1991, 7, 18}, "21", "21st"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day.year);
    BirthdayRun run(c.day, {{.name = "John Smith", .birth_date = "07-18-70"},
                            {.name = "Mary Jones", .birth_date = "07-19-70"}});
    EXPECT_EQ(run.Messages(), std::vector<std::string>{"John Smith|Happy Birthday!|Happy " +
                                                       std::string(c.age) + "th birthday, John!"});
    EXPECT_TRUE(run.Shown(" \xF9 Today is John Smith's " + std::string(c.ordinal) + " Birthday!"));
    EXPECT_TRUE(run.Shown(" \xFA Sending Happy Birthday Message (BDAY.1)."));
  }
}

// A language-0 user (as real user files hold) with only BDAY.1 present: no message, and
// the console and the report say so instead of claiming one was sent.
TEST(OrvaneBirthdayTest, NoTemplateForTheLanguageIsSaidNotClaimed) {
  BirthdayRun run({1996, 7, 18}, {{.name = "John Smith", .birth_date = "07-18-70", .language = 0}},
                  true);
  // Has no leading space because the report holds the text in this form; the console line has one
  // space before it.
  const std::string missing = "\xFA No birthday message sent to John Smith: BDAY.0 not found.";
  EXPECT_TRUE(run.Shown(" " + missing));
  EXPECT_FALSE(run.Shown(" \xFA Sending Happy Birthday Message (BDAY.0)."));
  std::vector<std::string> messages = run.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Gerrit Vandenberg|Maintenance report")) << messages[0];
  const std::vector<std::string> report = run.Bodies();
  EXPECT_NE(std::find(report.begin(), report.end(), missing), report.end());
  for (const std::string& l : report) EXPECT_EQ(l.find("has been sent"), std::string::npos) << l;
}

TEST(OrvaneBirthdayTest, BulletinByteForByte) {
  BirthdayRun run({1996, 7, 18}, {{.name = "Ann Jansen", .birth_date = "07-18-70"},
                                  {.name = "Gone Away", .level = 0, .birth_date = "07-18-60"},
                                  {.name = "Carla Tomorrow", .birth_date = "07-19-71"},
                                  {.name = "Other Month", .birth_date = "08-18-71"}});
  // Names are centred on 80 columns, rounded down: (80 - 10) / 2 = 35 and (80 - 9) / 2 = 35
  // spaces. Tomorrow's name is placed by cursor moves instead, far left and then (80 - 14) / 2 =
  // 33 right. The user born on 08-18 matches the day but not the month and is not listed.
  EXPECT_EQ(run.Bulletin(), "Birthdays at The Orvane Sample BBS on 07-18-1996\r\n" +
                                std::string(35, ' ') + "Ann Jansen\r\n" + std::string(35, ' ') +
                                "Gone Away\r\n\r\nTomorrow:\r\n" + kEsc + "[255D" + kEsc +
                                "[33CCarla Tomorrow\r\n" + kFooter);
  EXPECT_TRUE(run.Shown(" \xFA Generating Today's & Tomorrow's Birthday List .."));
  // The inactive user is listed but gets no message.
  EXPECT_EQ(run.Messages().size(), 1u);
}

TEST(OrvaneBirthdayTest, LastDayOfTheMonthHasNoTomorrow) {
  // The birthday is the next day but in another month, so both lists show their placeholder,
  // centred like a name: 18 characters give 31 columns, 21 give 29.
  BirthdayRun run({1996, 7, 31}, {{.name = "First Of August", .birth_date = "08-01-70"}});
  EXPECT_EQ(run.Bulletin(), "Birthdays at The Orvane Sample BBS on 07-31-1996\r\n" +
                                std::string(31, ' ') + "No Birthdays Today\r\n\r\nTomorrow:\r\n" +
                                kEsc + "[255D" + kEsc + "[29CNo Birthdays Tomorrow\r\n" + kFooter);
}

}  // namespace
}  // namespace orv::e2e
