#include "maint/birthdays.h"

#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/text_routines.h"
#include "maint/coded_bulletin.h"
#include "maint/composer.h"
#include "maint/event_message.h"
#include "maint/progress.h"

namespace orv {
namespace {

// A field of "MM-DD-YY" by its 1-based first character and length; a short date gives
// the characters it has (and a text that is not a number counts as 0).
int DateField(std::string_view date, size_t first, size_t length) {
  if (date.size() < first) return 0;
  const std::string_view field = date.substr(first - 1, length);
  // Two digits, as nearly every date has them, read as TextToInteger reads them.
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (field.size() == 2 && digit(field[0]) && digit(field[1])) {
    return (field[0] - '0') * 10 + (field[1] - '0');
  }
  return TextToInteger(field);
}

int BirthMonth(std::string_view date) { return DateField(date, 1, 2); }
int BirthDay(std::string_view date) { return DateField(date, 4, 2); }
int BirthYear(std::string_view date) { return DateField(date, 7, 2); }

std::string CentringBlanks(const std::string& name) {
  // A name of 10 characters gets 35 blanks. The name must not exceed 81 characters, since a
  // negative count would turn into a huge size.
  return std::string(static_cast<size_t>((80 - static_cast<int>(name.size())) / 2), ' ');
}

// Moves left far enough to reach the margin from wherever the cursor is, then right by the given
// count, so the text lands in the same column regardless of what was written before.
std::string RightMove(int columns) { return "\x1B[255D\x1B[" + std::to_string(columns) + "C"; }

// Lists, in file order, every user whose birthday is today plus `days_ahead` within the
// current month; the date is taken again for each record.
void WriteList(Run& run, BulletinWriter& out, int days_ahead) {
  bool any = false;
  for (uint32_t k = 0; run.users.HasRecord(k); ++k) {
    Check(run.users.Read(k));
    LocalTime now = run.platform.Now();
    const UserRecordView user = run.users.view();
    const std::string_view date = user.BirthDateText();
    if (BirthMonth(date) != now.month || BirthDay(date) != now.day + days_ahead) continue;
    std::string name = user.UserName();
    if (days_ahead == 0) {
      out.Write(CentringBlanks(name));
    } else {
      out.Write(RightMove((80 - static_cast<int>(name.size())) / 2));
    }
    out.Write(name);
    out.Write(kBulletinLineEnd);
    any = true;
  }
  if (any) return;
  if (days_ahead == 0) {
    out.Write(std::string(31, ' ') + "No Birthdays Today");
  } else {
    out.Write(RightMove(29) + "No Birthdays Tomorrow");
  }
  out.Write(kBulletinLineEnd);
}

}  // namespace

uint16_t UserAge(int year, std::string_view birth_date) {
  int y2 = year % 100;
  int born = BirthYear(birth_date);
  int age = y2 > born ? y2 - born : y2 + 100 - born;
  return static_cast<uint16_t>(age);
}

std::string OrdinalText(uint16_t value) {
  static const char* const kEndings[] = {"th", "st", "nd", "rd"};
  const unsigned last = value % 10;
  const bool teen = value % 100 >= 11 && value % 100 <= 13;
  // 11 to 13 take "th" in every hundred, so 111 gives "111th" but 21 gives "21st". The test for
  // last > 3 also keeps the index inside kEndings.
  return WordToText(value) + (teen || last > 3 ? "th" : kEndings[last]);
}

uint16_t BirthdayStep(Run& run, const MacroContext& left) {
  LocalTime now = run.platform.Now();
  const UserRecordView user = run.users.view();
  const std::string_view date = user.BirthDateText();
  const uint16_t age = UserAge(now.year, date);
  if (BirthMonth(date) != now.month || BirthDay(date) != now.day) return age;
  const std::string name = user.UserName();
  const std::string language = WordToText(user.Language());
  // A greeting is recorded before its message is stored, with the area's high mark; one
  // still open when a run starts is done when its message is found in the area then.
  const std::optional<int32_t> greeting = run.state.Greeting(now, name);
  if (greeting && *greeting == kGreetingDone) return age;  // by a run earlier today
  if (!EventsRecordable(run)) return age;

  EndLine(run);
  Show(run, " \xF9 Today is " + name + "'s " + OrdinalText(age) + " Birthday!");
  const std::string template_name = "BDAY." + language;
  if (TemplateFound(run, template_name, "birthday message", name)) {
    Show(run, " \xFA Sending Happy Birthday Message (" + template_name + ").");
    Show(run, "");
    // A greeting still open is one whose message the area lacked when the run started.
    if (greeting || run.state.Greet(now, name, AreaHighMark(run)) || !run.state.loaded()) {
      MacroContext macros = left.For(name);
      macros.age = age;
      const Posted posted =
          PostTemplateMessage(run, run.home_dir + template_name, "Happy Birthday!",
                              run.config.SenderName(), name, run.config.BoardNumber(), macros);
      if (posted.stored > 0) Log(run, "\xFA Happy birthday message has been sent to " + name + ".");
      run.state.Greet(now, name, posted.kept_for_later() ? kNotStored : kGreetingDone);
    } else {
      (void)EventsRecordable(run);  // the greeting could not be recorded: nothing sent
    }
  } else {
    Show(run, "");
    run.state.Greet(now, name, kGreetingDone);
  }
  run.platform.Pause(1000);
  return age;
}

void WriteBirthdayList(Run& run) {
  std::string template_path = run.home_dir + "BDAY.TXT";
  if (!FilePresent(run.platform, template_path)) return;
  EndLine(run);
  Show(run, " \xFA Generating Today's & Tomorrow's Birthday List ..");

  std::unique_ptr<File> template_file;
  std::unique_ptr<BulletinWriter> out;
  if (!OpenBulletinFiles(run, template_path, run.config.BirthdayBulletin(), &template_file, &out)) {
    return;
  }
  Log(run, "\xFA Today's Birthday list has been generated.");
  // The callback's result tells whether the code was one of its own; T lists today and W the day
  // after.
  CopyCodedTemplate(run, *template_file, *out, [&run](char code, BulletinWriter& w) {
    if (code == 'T') WriteList(run, w, 0);
    if (code == 'W') WriteList(run, w, 1);
    return code == 'T' || code == 'W';
  });
  out->Write(kBulletinLineEnd);
  out->Write(BulletinFooter());
  out->Close();
  Check(template_file->Close());
}

}  // namespace orv
