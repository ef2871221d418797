#include "maint/composer.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_routines.h"
#include "common/text_routines.h"
#include "maint/message_parts.h"
#include "maint/progress.h"
#include "msgbase/date_time.h"
#include "msgbase/file_finder.h"
#include "msgbase/hudson_message_base.h"
#include "msgbase/message_base.h"
#include "msgbase/text_reader.h"

namespace orv {
namespace {

constexpr size_t kSubjectCapacity = 100;
constexpr size_t kNameCapacity = 50;
constexpr char kPidLine[] = "\x01PID: Orvane 1.00+";
constexpr char kTearline[] = "--- Orvane v1.00";
// Lock attempts of a store into an area whose lock was kept once already (a second).
constexpr int kShortLockAttempts = 10;

// The macros in the order they are applied, with their values for this message; a value
// is made only for a macro the line holds.
struct Macro {
  std::string_view name;
  std::string (*value)(Run& run, const MacroContext& m);
};
constexpr Macro kMacros[] = {
    {"%CD%", [](Run&, const MacroContext& m) { return WordToText(m.drops); }},
    {"%DATE%", [](Run& run, const MacroContext&) { return TodayText(run.platform.Now()); }},
    {"%AGE%", [](Run&, const MacroContext& m) { return WordToText(m.age); }},
    {"%MSGS%", [](Run&, const MacroContext& m) { return WordToText(m.target); }},
    {"%KBYTES%", [](Run&, const MacroContext& m) { return WordToText(m.target); }},
    {"%SYSOPNAME%", [](Run& run, const MacroContext&) { return run.config.SysOpName(); }},
    {"%BBSNAME%", [](Run& run, const MacroContext&) { return run.config.BbsName(); }},
    {"%FROMNAME%", [](Run& run, const MacroContext&) { return run.config.SenderName(); }},
    {"%USERNAME%", [](Run&, const MacroContext& m) { return m.user_name; }},
    {"%FIRSTNAME%", [](Run&, const MacroContext& m) { return FirstWord(m.user_name); }},
    {"%SYSOPFIRST%",
     [](Run& run, const MacroContext&) { return FirstWord(run.config.SysOpName()); }},
    {"%FROMFIRST%",
     [](Run& run, const MacroContext&) { return FirstWord(run.config.SenderName()); }},
};

// Replaces every occurrence of the (upper-case) macro in the line, found in its
// upper-case form `upper`, which is kept in step; the inserted text is not searched
// again and both stay cut at 255.
void ReplaceInLine(std::string* line, std::string* upper, std::string_view macro,
                   const std::string& value) {
  const std::string upper_value = UpperCaseText(value);
  size_t from = 0;
  while (from < line->size()) {
    const size_t at = upper->find(macro, from);
    if (at == std::string::npos) break;
    line->replace(at, macro.size(), value);
    upper->replace(at, macro.size(), upper_value);
    if (line->size() > kMaxText) {
      line->resize(kMaxText);
      upper->resize(kMaxText);
    }
    from = at + value.size();
  }
}

// The password list as body lines: each ";" ends one entry; text after the last is
// dropped.
void PasswordLines(const std::string& list, std::vector<std::string>* body) {
  std::string entry;
  for (char ch : list) {
    if (ch == ';') {
      body->push_back(entry);
      entry.clear();
    } else {
      entry += ch;
    }
  }
}

std::string MessageDateText(const LocalTime& now) {
  std::string year = std::to_string(now.year);
  while (year.size() < 4) year.insert(0, "0");
  return TwoDigitText(now.month) + "-" + TwoDigitText(now.day) + "-" + year.substr(2, 2);
}

struct Posting {
  std::string subject, sender, recipient, area_id;
  const MacroContext& macros;
};

// A message that was not stored is named on the console and in the run log with its
// template and recipient, so that the sysop can send it by hand: the steps' own lines
// say it was sent.
void NotSent(Run& run, const std::string& path, const Posting& posting, const std::string& cause) {
  const std::string what =
      "\xFA Message not sent: " + path + " to " + ProperName(posting.recipient);
  Show(run, what);
  if (run.log.is_open()) Log(run, what + " (" + cause + ")");
}

// The template's lines as body lines (macros expanded, a subject directive applied to
// posting.subject); false when it cannot be read to its end, and then nothing is sent.
bool ReadBody(Run& run, const std::string& path, Posting& posting, std::vector<std::string>* body) {
  std::vector<std::string> lines;
  const Status read = ReadTextLines(run.platform, path, &lines);
  if (!read.ok()) {
    Show(run, "\xFA Unable to open msg text file: " + path);
    NotSent(run, path, posting, "template could not be read, error " + WordToText(read.code()));
    return false;
  }
  for (const std::string& line : lines) {
    ExpandTemplateLine(run, posting.macros, line, &posting.subject, body);
  }
  return true;
}

// The body text one message of the configured base holds beside the product id, the
// closing empty line and the tear line; 0 when any length fits (JAM).
uint32_t BodyCapacity(const ConfigRecord& config) {
  if (config.UseJamBase()) return 0;
  uint32_t fixed = sizeof kPidLine + 1;  // each with its CR
  if (config.MsgTearline()) fixed += sizeof kTearline;
  return HudsonMessageBase::kTextCapacity - fixed;
}

// True when the message was stored.
bool StoreMessage(Run& run, const std::string& path, const Posting& posting,
                  const std::string& subject, const std::vector<std::string>& body) {
  std::unique_ptr<MessageBase> area = NewArea(run.platform, posting.area_id, &run.jam_marks);
  if (area && run.held_areas.count(posting.area_id) != 0) area->SetLockAttempts(kShortLockAttempts);
  if (!area || !area->Open().ok()) {
    // A Hudson base made here takes its lock: one held names it, as a store's does.
    const std::string cause = area ? area->FailureCause() : std::string();
    if (area && area->LockWasHeld()) run.held_areas.insert(posting.area_id);
    Show(run, "\xFA Unable to open msg base: " + posting.area_id);
    if (!cause.empty()) Show(run, "  " + cause);
    NotSent(run, path, posting,
            cause.empty() ? "msg base " + posting.area_id + " cannot be opened" : cause);
    return false;
  }
  area->StartMessage();
  area->WriteKludge(kPidLine);
  for (const std::string& b : body) area->WriteLine(b);
  area->WriteLine("");
  if (run.config.MsgTearline()) area->WriteLine(kTearline);
  area->SetFrom(ProperName(posting.sender));
  area->SetTo(ProperName(posting.recipient));
  area->SetSubject(subject);
  area->SetPrivate(true);
  area->SetDate(MessageDateText(run.platform.Now()));
  area->SetTime(TimeText(NowPacked(run.platform)));
  area->SetLocal(true);
  area->SetUnsent(true);
  // A message that was not stored is said on the console: the run log and the
  // report would otherwise tell the sysop it was sent.
  const Status status = area->WriteMessage();
  const bool stored = status.ok();
  if (!stored && area->LockWasHeld()) run.held_areas.insert(posting.area_id);
  if (!stored) {
    // The cause on a line of its own: it names a file, which would not fit beside.
    const std::string& cause = area->FailureCause();
    if (cause.empty()) {
      Show(run, "\xFA Unable to store message in msg base: " + posting.area_id + " (error " +
                    WordToText(status.code()) + ")");
      NotSent(run, path, posting, "error " + WordToText(status.code()));
    } else {
      Show(run, "\xFA Unable to store message in msg base: " + posting.area_id);
      Show(run, "  " + cause);
      NotSent(run, path, posting, cause);
    }
  }
  (void)CloseArea(&area);
  return stored;
}

// The messages of one body: one, or for a Hudson base whose message would overflow, as
// many as the text needs, split at line ends, their subjects numbering the parts.
Posted StoreParts(Run& run, const std::string& path, const Posting& posting,
                  const std::vector<std::string>& body) {
  const std::vector<std::vector<std::string>> parts =
      SplitAtLineEnds(body, BodyCapacity(run.config));
  Posted posted;
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string subject =
        PartSubject(posting.subject, k + 1, parts.size(), hudson::kSubjectLength);
    ++(StoreMessage(run, path, posting, subject, parts[k]) ? posted.stored : posted.failed);
  }
  return posted;
}

Posted ComposeMessages(Run& run, const std::string& path, Posting& posting) {
  std::vector<std::string> body;
  if (!ReadBody(run, path, posting, &body)) return {.failed = 1};
  return StoreParts(run, path, posting, body);
}

}  // namespace

std::string AreaId(const ConfigRecord& config, uint16_t board) {
  std::string path = config.MsgBasePath();
  if (config.UseJamBase()) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return "J" + path;
  }
  if (path.empty() || path.back() != '\\') path += '\\';
  std::string number = WordToText(board);
  while (number.size() < 3) number.insert(0, "0");
  return "H" + number + path;
}

std::string ReplaceMacro(const std::string& line, const std::string& macro,
                         const std::string& value) {
  std::string result = CutText(line);
  if (macro.empty()) return result;
  std::string upper = UpperCaseText(result);
  ReplaceInLine(&result, &upper, UpperCaseText(macro), value);
  return result;
}

std::string FirstWord(const std::string& name) {
  size_t blank = name.find(' ');
  return blank == std::string::npos ? name : name.substr(0, blank);
}

namespace {

// The colour number 0..15 of the two digits after a "|", else -1.
int PipeCode(char tens, char ones) {
  if (ones < '0' || ones > '9') return -1;
  if (tens == '0') return ones - '0';
  if (tens == '1' && ones <= '5') return 10 + ones - '0';
  return -1;
}

}  // namespace

std::string PipeColours(const std::string& line) {
  static const char* const kSequences[16] = {
      "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m", "\x1b[0;35m",
      "\x1b[0;33m", "\x1b[0;37m", "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m",
      "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m"};
  // No sequence holds a "|" and no two codes overlap, so one pass from the left
  // replaces what replacing each code in turn would.
  std::string result;
  result.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const int n = i + 2 < line.size() && line[i] == '|' ? PipeCode(line[i + 1], line[i + 2]) : -1;
    if (n < 0) {
      result += line[i];
    } else {
      result += kSequences[n];
      i += 2;
    }
  }
  if (result.size() > kMaxText) result.resize(kMaxText);
  return result;
}

std::string TwoDigitText(unsigned value) {
  std::string text = std::to_string(value);
  return text.size() == 1 ? "0" + text : text;
}

void ExpandTemplateLine(Run& run, const MacroContext& macros, const std::string& template_line,
                        std::string* subject, std::vector<std::string>* body) {
  if (template_line.empty()) {
    body->push_back("");
    return;
  }
  // The line's upper-case form, cut at 255 as the line is, serves every search.
  std::string upper = UpperCaseText(template_line);
  if (upper.find("%PWDLIST%") != std::string::npos) {
    PasswordLines(macros.password_list, body);
    return;
  }
  std::string line = CutText(template_line);
  for (const Macro& macro : kMacros) {
    if (upper.find(macro.name) == std::string::npos) continue;
    ReplaceInLine(&line, &upper, macro.name, macro.value(run, macros));
  }
  size_t at = upper.find("%SUBJECT:");
  if (at != std::string::npos) {
    *subject = line.substr(at + 9, kSubjectCapacity);
    return;
  }
  body->push_back(PipeColours(line));
}

Posted PostTemplateMessage(Run& run, const std::string& template_path, const std::string& subject,
                           const std::string& sender, const std::string& recipient, uint16_t board,
                           const MacroContext& macros) {
  Posting posting{subject.substr(0, kSubjectCapacity), sender.substr(0, kNameCapacity),
                  recipient.substr(0, kNameCapacity), AreaId(run.config, board), macros};
  if (run.messages_refused || !BoardTakesMessages(run.config, board)) {  // said at start-up
    NotSent(run, CutText(template_path), posting, "no message is stored in " + posting.area_id);
    return {.failed = 1, .refused = true};
  }
  std::unique_ptr<FileFinder> finder = NewFileFinder(run.platform);
  StartFind(*finder, CutText(template_path));
  Posted posted;
  while (FoundAny(*finder)) {
    const Posted one = ComposeMessages(run, FoundPath(*finder), posting);
    posted.stored += one.stored;
    posted.failed += one.failed;
    FindNext(*finder);
  }
  FreeFileFinder(&finder);
  return posted;
}

Posted PostTextMessage(Run& run, const std::string& name, const std::vector<std::string>& lines,
                       const std::string& subject, const std::string& sender,
                       const std::string& recipient, uint16_t board) {
  const MacroContext none;
  const Posting posting{subject.substr(0, kSubjectCapacity), sender.substr(0, kNameCapacity),
                        recipient.substr(0, kNameCapacity), AreaId(run.config, board), none};
  if (run.messages_refused || !BoardTakesMessages(run.config, board)) {  // said at start-up
    NotSent(run, name, posting, "no message is stored in " + posting.area_id);
    return {.failed = 1, .refused = true};
  }
  std::vector<std::string> body;
  body.reserve(lines.size());
  for (const std::string& line : lines) body.push_back(PipeColours(CutText(line)));
  return StoreParts(run, name, posting, body);
}

Status ReadTextLines(Platform& platform, const std::string& path, std::vector<std::string>* lines) {
  lines->clear();
  std::unique_ptr<TextReader> reader = NewTextReader(platform);
  Status s = OpenText(*reader, path);
  if (s.ok()) {
    for (std::string line = ReadTextLine(*reader); HasMoreText(*reader);
         line = ReadTextLine(*reader)) {
      lines->push_back(line);
    }
    s = reader->status();
  }
  FreeTextReader(&reader);
  return s;
}

bool TemplateFound(Run& run, const std::string& template_name, const std::string& what,
                   const std::string& recipient) {
  const std::string path = run.home_dir + template_name;
  std::string why = template_name + " not found.";
  if (FilePresent(run.platform, path)) {
    std::vector<std::string> lines;
    const Status read = ReadTextLines(run.platform, path, &lines);
    if (read.ok()) return true;
    why = template_name + " could not be read (error " + WordToText(read.code()) + ").";
  }
  const std::string line = "\xFA No " + what + " sent to " + recipient + ": " + why;
  Show(run, " " + line);
  Log(run, line);
  return false;
}

}  // namespace orv
