/*
 * Turns a failed Status into an exception and, at the top of the program, that exception into a
 * report line and an exit code.
 */
#include "common/fatal_error.h"

namespace orv {

void Check(Status s) {
  if (!s.ok()) throw FatalError{std::move(s)};
}

std::string FatalReportLine(const Status& s) {
  std::string line = "Run-time error " + std::to_string(s.code()) + ": " + DosErrorText(s.code());
  if (!s.path().empty()) line += ", " + s.path();
  return line;
}

int FatalExitCode(const Status& s) {
  // 258 gives 2, while 256 gives 0 and so becomes 255.
  int code = s.code() > 255 ? (s.code() & 255) : s.code();
  return code == 0 ? 255 : code;
}

int RunToEnd(const std::function<int()>& body,
             const std::function<void(const std::string& line)>& report) {
  try {
    return body();
  } catch (const FatalError& e) {
    report(FatalReportLine(e.status));
    return FatalExitCode(e.status);
  }
}

}  // namespace orv
