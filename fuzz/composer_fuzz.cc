// The message composer over an arbitrary template: every line read, its macros and
// pipe codes expanded (password list and subject directive included), and the message
// posted into a Hudson board or a JAM area. Each expanded line holds at most 255
// characters, the message reads back from the area with its sender, recipient and
// tear line, no overflow file is left behind, and the base stays sound.
//   input: template, password list, options (separated by kSeparator); options
//   starting with "J" post into a JAM area
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/text_routines.h"
#include "fuzz/fuzz_support.h"
#include "maint/composer.h"
#include "msgbase/hudson_check.h"
#include "msgbase/message_base.h"
#include "msgbase/text_reader.h"

using namespace orv;

namespace {

constexpr char kTemplatePath[] = "C:\\BBS\\FILESK.1";

void ExpandEveryLine(Run& run, const MacroContext& macros) {
  TextReader reader(run.platform);
  FUZZ_CHECK(reader.OpenText(kTemplatePath).ok());
  std::string subject;
  for (std::string line = reader.ReadTextLine(); reader.HasMoreText();
       line = reader.ReadTextLine()) {
    FUZZ_CHECK(line.size() <= TextReader::kMaxLine);
    std::vector<std::string> body;
    ExpandTemplateLine(run, macros, line, &subject, &body);
    for (const std::string& b : body) FUZZ_CHECK(b.size() <= kMaxText);
    FUZZ_CHECK(subject.size() <= 100);
  }
  FUZZ_CHECK(reader.CloseText().ok());
}

std::string WholeText(MessageBase& area) {
  area.StartText();
  std::string text;
  while (!area.EndOfText()) {
    FUZZ_CHECK(text.size() < (1u << 20));
    text.push_back(area.ReadChar());
  }
  return text;
}

void CheckPosted(Run& run, bool jam) {
  std::unique_ptr<MessageBase> area;
  FUZZ_CHECK(OpenArea(run.platform, &area, AreaId(run.config, run.config.BoardNumber())).ok());
  area->SeekFirst(1);
  FUZZ_CHECK(area->SeekFound());
  area->ReadHeader();
  FUZZ_CHECK(area->GetFrom() == "Orvane Robot");
  FUZZ_CHECK(area->GetTo() == "John Smith");
  FUZZ_CHECK(area->IsPrivate() && area->IsLocal());
  std::string text = WholeText(*area);
  FUZZ_CHECK(text.ends_with("\r--- Orvane v1.00\r"));
  if (!jam) FUZZ_CHECK(text.starts_with("\x01PID: Orvane 1.00+\r"));
  area->SeekNext();
  FUZZ_CHECK(!area->SeekFound());
  FUZZ_CHECK(CloseArea(&area).ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 3);
  const bool jam = !parts[2].empty() && parts[2][0] == 'J';
  fuzz::FuzzRun fr;
  Run& run = fr.run();
  fuzz::ScratchDrive& drive = fr.drive();
  drive.Write("BBS/FILESK.1", parts[0]);
  if (jam) {
    run.config.SetUseJamBase(1);
    run.config.SetMsgBasePath("C:\\RA\\JAM\\AREA");
    drive.Write("RA/JAM/.keep", "");
    std::unique_ptr<MessageBase> area = NewJamMessageBase(run.platform);
    area->SetPath("C:\\RA\\JAM\\AREA");
    FUZZ_CHECK(area->Create(0, 0).ok());
  }
  try {
    fr.OpenUsers(fuzz::SampleUsers());
    Check(run.users.Read(0));
    const MacroContext macros{.user_name = run.users.record().UserName(),
                              .age = 26,
                              .target = 500,
                              .drops = 3,
                              .password_list = CutText(parts[1])};
    ExpandEveryLine(run, macros);
    PostTemplateMessage(run, kTemplatePath, "Thanks For Uploading Files!", "ORVANE ROBOT",
                        "JOHN SMITH", run.config.BoardNumber(), macros);
  } catch (const FatalError& e) {
    std::fprintf(stderr, "unexpected failure: %s\n", FatalReportLine(e.status).c_str());
    FUZZ_CHECK(false);
  }
  CheckPosted(run, jam);
  for (const auto& e : std::filesystem::directory_iterator(drive.Host(""))) {
    std::string name = e.path().filename().string();
    FUZZ_CHECK(name == "BBS" || name == "RA");
  }
  if (!jam) {
    BaseCheckReport report = CheckHudsonBase(run.platform, "C:\\RA\\MSGBASE\\");
    for (const std::string& line : report.damage) std::fprintf(stderr, "%s\n", line.c_str());
    FUZZ_CHECK(report.result == BaseCheckReport::kSound && report.messages == 1);
  }
  return 0;
}
