// The message composer: turns an operator-written template into one private, local
// message in the configured Hudson board or JAM area. It is the only writer of
// messages; failures are shown on the console and the caller goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maint/macro_context.h"
#include "maint/run.h"

namespace orv {

// What a posting did: messages stored, and messages not stored.
struct Posted {
  uint32_t stored = 0;
  uint32_t failed = 0;
  // The area was known at start-up to take no message: trying again will not help.
  bool refused = false;
  // A message was not stored for a reason that may pass (a lock held, a full disk).
  bool kept_for_later() const { return failed > 0 && !refused; }
};

// Posts one message for every ordinary file matching the template path, in the order
// the directory search returns them, with the macros expanding to `macros` (and to the
// configuration's names and today's date). A message that cannot be stored is named on
// the console and in the run log (while it is open).
Posted PostTemplateMessage(Run& run, const std::string& template_path, const std::string& subject,
                           const std::string& sender, const std::string& recipient, uint16_t board,
                           const MacroContext& macros);

// PostTemplateMessage and PostTextMessage store nothing for a board BoardTakesMessages
// (config_record.h) refuses, nor while run.messages_refused is set, and name each message
// they do not send.

// Posts the lines as the body of one message (or, for a Hudson base whose message would
// overflow, of numbered parts split at line ends) with the fixed subject. The lines are
// text, whoever wrote them: no macro or directive in them is expanded; only pipe codes
// become colours. `name` names the text where a message that was not stored is named.
Posted PostTextMessage(Run& run, const std::string& name, const std::vector<std::string>& lines,
                       const std::string& subject, const std::string& sender,
                       const std::string& recipient, uint16_t board);

// Every line of a text file as the template reader reads it. A file that cannot be
// opened, or whose reading fails before its end, gives the failure.
Status ReadTextLines(Platform& platform, const std::string& path, std::vector<std::string>* lines);

// True when the template (a name in HomeDir, such as "BDAY.0") exists and can be read to
// its end. Otherwise the console and the run log say that no `what` ("birthday message")
// was sent to the recipient, naming the template and why ("BDAY.0 not found.", "BDAY.0
// could not be read (error 5).")): leaving a template out sends no such message in that
// language.
bool TemplateFound(Run& run, const std::string& template_name, const std::string& what,
                   const std::string& recipient);

// The area identifier of a posting: "J" + MsgBasePath without its trailing backslash
// (JAM), or "H" + the board in three digits + MsgBasePath ending in a backslash.
std::string AreaId(const ConfigRecord& config, uint16_t board);

// Every occurrence of the macro, compared without regard to case, replaced by the
// value; the inserted text is not searched again. The result is cut at 255.
std::string ReplaceMacro(const std::string& line, const std::string& macro,
                         const std::string& value);

// The characters before the first blank; the whole name when it has none.
std::string FirstWord(const std::string& name);

// "|00".."|15" replaced, in that order, by their ANSI colour sequences.
std::string PipeColours(const std::string& line);

// One ordinary template line as the message gets it: no body line for a subject
// directive (which sets *subject), the password list's entries for a %PWDLIST% line,
// otherwise the line with its macros and pipe codes replaced.
void ExpandTemplateLine(Run& run, const MacroContext& macros, const std::string& template_line,
                        std::string* subject, std::vector<std::string>* body);

// Two-digit decimal text: a "0" in front of a one-digit number.
std::string TwoDigitText(unsigned value);

}  // namespace orv
