/*
 * Gives a test a throwaway installation on disk, runs the real program on it and reads the results
 * back. The constructor fills a scratch directory whose c subdirectory is drive C; the file and
 * configuration methods work directly on the files there and keep no copy, so what is set before a
 * run is what the program finds. The run and the later reading of messages use the same drive map,
 * and the date given at construction is also the program's clock. Snapshots of the tree before and
 * after a run show whether it wrote anything.
 */
#include "tests/e2e/e2e_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "msgbase/message_base.h"
#include "platform/screen.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/test_platform.h"

namespace orv::e2e {
namespace {

// CR ends a line and LF is dropped wherever it stands, so "a\r\n\r\nb" gives "a", "" and "b". Text
// after the last CR is kept as a line, but a final CR adds no empty one.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\n') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// Fields are padded with zeros: the default date of Installation gives "1996-07-18 09:07:03".
std::string ClockValue(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

std::string OrvaneProgram() { return std::string(ORV_BUILD_DIR) + "/orvane"; }

std::vector<std::string> RunLines(const std::string& out) {
  std::vector<std::string> lines = SplitLines(out);
  // The program's output is UTF-8, so the CP437 byte FA has to be converted before the prefix can
  // match.
  const std::string owner = Utf8(" \xFA Started as root");
  std::erase_if(lines, [&](const std::string& l) { return l.starts_with(owner); });
  return lines;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Empty lines inside the text are kept: "a\n\nb" gives three lines. After a final "\n" start
  // equals the size and the loop ends without an empty last line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(cp437); }

Installation::Installation(const LocalTime& today) : today_(today) {
  fixture::MakeSampleInstallation(dir_.path(), today);
}

void Installation::Write(const std::string& rel, const std::string& bytes) const {
  dir_.Write("c/" + rel, bytes);
}
std::string Installation::Read(const std::string& rel) const { return dir_.Read("c/" + rel); }
bool Installation::Exists(const std::string& rel) const {
  return std::filesystem::exists(Host(rel));
}
void Installation::Remove(const std::string& rel) const { std::filesystem::remove(Host(rel)); }

ConfigRecord Installation::Config() const {
  ConfigRecord c;
  std::string bytes = Read("BBS/ORVANE.CFG");
  // Copies at most one record: a shorter file leaves the rest of the record as constructed, and
  // bytes beyond the record size are ignored.
  std::copy_n(bytes.begin(), std::min(bytes.size(), ConfigRecord::kSize), c.bytes().begin());
  return c;
}

void Installation::SetConfig(const ConfigRecord& config) const {
  fixture::WriteConfig(Host("BBS/ORVANE.CFG"), config);
}

void Installation::QuietConfig() const {
  ConfigRecord c = Config();
  // Relies on the toggles lying next to each other, one byte each, with both end offsets included.
  for (size_t off = ConfigRecord::kWelcomeMessagesOffset;
       off <= ConfigRecord::kMaintenanceReportOffset; ++off) {
    c.SetByteAt(off, 0);
  }
  c.SetEnableBackups(0);
  SetConfig(c);
}

ProgramResult Installation::Orvane(const std::vector<std::string>& args,
                                   const std::vector<std::string>& extra_env,
                                   const std::string& cwd_rel, const std::string& program) const {
  std::vector<std::string> env = {"ORVN_DRIVES=" + fixture::SampleDrives(dir_.path()),
                                  "ORVN_PAUSE=0", "ORVN_CLOCK=" + ClockValue(today_),
                                  "PATH=/usr/bin:/bin", "TERM=dumb"};
  // An extra variable takes the place of a default of the same name.
  for (const std::string& extra : extra_env) {
    // The name keeps its "=", so that PATH= does not also remove a variable whose name merely
    // starts with PATH. Every extra entry therefore has to contain an "=".
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& v) { return v.starts_with(name); });
  }
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  // The directory is made first, so a test may name one that the sample does not have.
  fixture::MakeHostDirs(Host(cwd_rel));
  return RunProgram(program.empty() ? OrvaneProgram() : program, args, env, Host(cwd_rel));
}

std::string Installation::SampleArea(uint16_t board) {
  char number[8];
  // Three digits with leading zeros, as the identifier requires: board 1 gives H001 before the
  // path.
  std::snprintf(number, sizeof number, "%03u", board);
  return std::string("H") + number + fixture::kSampleMsgBase;
}

std::vector<StoredMessage> Installation::Messages(const std::string& area_id) const {
  std::unique_ptr<Platform> platform = fixture::PosixPlatformOn(fixture::SampleDrives(dir_.path()));
  std::unique_ptr<MessageBase> area;
  std::vector<StoredMessage> messages;
  // An area that cannot be opened reads as one without messages, so a test that expects no report
  // passes in both cases.
  if (!OpenArea(*platform, &area, area_id).ok()) return messages;
  for (area->SeekFirst(1); area->SeekFound(); area->SeekNext()) {
    // The header has to be read before the getters below, and StartText called before the
    // characters; the body stays empty until the text has been split.
    area->ReadHeader();
    StoredMessage m{area->GetFrom(), area->GetTo(),     area->GetSubject(), area->GetDate(),
                    area->GetTime(), area->IsPrivate(), area->IsLocal(),    {}};
    area->StartText();
    std::string text;
    while (!area->EndOfText()) text += area->ReadChar();
    m.body = TextLines(text);
    messages.push_back(std::move(m));
  }
  (void)CloseArea(&area);
  return messages;
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat st {};
    if (stat(entry.path().c_str(), &st) != 0) continue;
    // The time goes down to the nanosecond, so rewriting a file with the same bytes still shows.
    std::string mark = std::to_string(st.st_mtim.tv_sec) + "." +
                       std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_size);
    // Directories are entries too, without contents: their modification time reveals a file that
    // was created in them and deleted again.
    if (entry.is_regular_file()) mark += " " + fixture::ReadHostFile(entry.path().string());
    files[entry.path().string()] = mark;
  }
  return files;
}

}  // namespace orv::e2e
