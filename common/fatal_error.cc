#include "common/fatal_error.h"

namespace orv {

void Check(Status s) {
  if (!s.ok()) throw FatalError{std::move(s)};
}

std::string FatalReportLine(const Status& s, const std::string& shown_path) {
  std::string line = "Run-time error " + std::to_string(s.code()) + ": " + DosErrorText(s.code());
  // A lock that fails for another reason than another holder is said to be one, so that
  // a file system without locks is not taken for a broken disk.
  if (std::string(s.op()) == "lock" && line.find("lock") == std::string::npos) {
    line += " taking a lock";
  }
  if (!shown_path.empty()) {
    line += ", " + shown_path;
  } else if (!s.path().empty()) {
    line += ", " + s.path();
  }
  return line;
}

int FatalExitCode(const Status& s) {
  // 258 gives 2, while 256 gives 0 and so becomes 255.
  int code = s.code() > 255 ? (s.code() & 255) : s.code();
  return code == 0 ? 255 : code;
}

int RunToEnd(const std::function<int()>& body,
             const std::function<void(const std::string& line)>& report,
             const std::function<std::string(const std::string& dos_path)>& show) {
  try {
    return body();
  } catch (const FatalError& e) {
    if (!e.line.empty()) {
      report(e.line);
      return FatalExitCode(e.status);
    }
    // A file or directory not found is shown with the host path that was looked for.
    const bool missing =
        e.status.code() == dos::kFileNotFound || e.status.code() == dos::kPathNotFound;
    report(FatalReportLine(e.status, show && missing ? show(e.status.path()) : std::string()));
    return FatalExitCode(e.status);
  }
}

}  // namespace orv
