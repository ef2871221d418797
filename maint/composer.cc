#include "maint/composer.h"

#include <memory>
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

bool ContainsNoCase(const std::string& line, const std::string& upper_word) {
  return UpperCaseText(line).find(upper_word) != std::string::npos;
}

// The macros in the order they are applied, with their values for this message.
std::vector<std::pair<std::string, std::string>> MacroValues(Run& run, const MacroContext& m) {
  const ConfigRecord& c = run.config;
  const std::string& user = m.user_name;
  std::string target = WordToText(m.target);
  return {
      {"%CD%", WordToText(m.drops)},
      {"%DATE%", TodayText(run.platform.Now())},
      {"%AGE%", WordToText(m.age)},
      {"%MSGS%", target},
      {"%KBYTES%", target},
      {"%SYSOPNAME%", c.SysOpName()},
      {"%BBSNAME%", c.BbsName()},
      {"%FROMNAME%", c.SenderName()},
      {"%USERNAME%", user},
      {"%FIRSTNAME%", FirstWord(user)},
      {"%SYSOPFIRST%", FirstWord(c.SysOpName())},
      {"%FROMFIRST%", FirstWord(c.SenderName())},
  };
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
  std::unique_ptr<MessageBase> area = NewArea(run.platform, posting.area_id);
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
  if (macro.empty()) return CutText(line);
  const std::string upper_macro = UpperCaseText(macro);
  std::string result = CutText(line);
  size_t from = 0;
  while (from < result.size()) {
    size_t at = UpperCaseText(result).find(upper_macro, from);
    if (at == std::string::npos) break;
    result = CutText(result.substr(0, at) + value + result.substr(at + macro.size()));
    from = at + value.size();
  }
  return result;
}

std::string FirstWord(const std::string& name) {
  size_t blank = name.find(' ');
  return blank == std::string::npos ? name : name.substr(0, blank);
}

std::string PipeColours(const std::string& line) {
  static const char* const kSequences[16] = {
      "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m", "\x1b[0;35m",
      "\x1b[0;33m", "\x1b[0;37m", "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m",
      "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m"};
  std::string result = line;
  for (int n = 0; n < 16; ++n) {
    std::string code = "|" + TwoDigitText(n);
    std::string seq = kSequences[n];
    size_t at = 0;
    while ((at = result.find(code, at)) != std::string::npos) {
      result.replace(at, code.size(), seq);
      at += seq.size();
    }
  }
  return CutText(result);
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
  if (ContainsNoCase(template_line, "%PWDLIST%")) {
    PasswordLines(macros.password_list, body);
    return;
  }
  std::string line = CutText(template_line);
  for (const auto& [macro, value] : MacroValues(run, macros)) {
    if (ContainsNoCase(line, macro)) line = ReplaceMacro(line, macro, value);
  }
  size_t at = UpperCaseText(line).find("%SUBJECT:");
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
