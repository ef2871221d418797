// Helpers of the end-to-end tests: a sample installation in a scratch directory, the
// real orvane program run on it (plain console, no pauses, a fixed clock start), and the
// messages it stored read back through the message base read side.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "platform/platform.h"
#include "tests/e2e/child_program.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {

// The ORVN_CLOCK form of a local time: "YYYY-MM-DD HH:MM:SS".
std::string ClockValue(const LocalTime& t);

// The lines of a text, split at "\n" (a "\r" before it removed); no empty last line.
std::vector<std::string> SplitLines(const std::string& text);
// The console lines of a run (SplitLines) without the line that a run started as root
// writes first about the user it works as, which depends on who runs the tests.
std::vector<std::string> RunLines(const std::string& out);
// The UTF-8 form of CP437 text, as the plain console shows it.
std::string Utf8(const std::string& cp437);
// Every file below a host directory with its bytes and modification time, so that two
// snapshots are equal exactly when nothing was written.
std::map<std::string, std::string> Snapshot(const std::string& root);

// One message read back.
struct StoredMessage {
  std::string from, to, subject, date, time;
  bool is_private = false, is_local = false;
  std::vector<std::string> body;  // text lines, split at CR
};

class Installation {
 public:
  // The sample installation dated `today` (also the clock start of the runs).
  explicit Installation(const LocalTime& today = {1996, 7, 18, 9, 7, 3, 0, 4});

  const std::string& root() const { return dir_.path(); }
  std::string Host(const std::string& rel) const { return dir_.path() + "/c/" + rel; }
  void Write(const std::string& rel, const std::string& bytes) const;
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  void Remove(const std::string& rel) const;

  ConfigRecord Config() const;
  void SetConfig(const ConfigRecord& config) const;
  // Every toggle of the maintenance run off, so that a test turns on only its own.
  void QuietConfig() const;

  // Runs build/orvane (or `program`) with ORVN_DRIVES, ORVN_PAUSE=0, ORVN_CLOCK and
  // the extra variables (which replace defaults of their names), in the host directory `cwd_rel` of
  // drive C.
  ProgramResult Orvane(const std::vector<std::string>& args = {},
                       const std::vector<std::string>& extra_env = {},
                       const std::string& cwd_rel = "BBS", const std::string& program = "") const;

  // Messages of the area, in number order (Hudson "H001C:\..." or JAM "J...").
  std::vector<StoredMessage> Messages(const std::string& area_id) const;
  // The area of the sample: board `board` of the Hudson base in C:\RA\MSGBASE.
  static std::string SampleArea(uint16_t board = 1);

 private:
  fixture::TempDir dir_;
  LocalTime today_;
};

// The program under test.
std::string OrvaneProgram();

}  // namespace orv::e2e
