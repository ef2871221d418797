// The one way an unexpected file failure ends ORVANE or ORVSETUP: the step that meets it
// throws FatalError with the failed Status, and main catches it once, at the top, to
// give the run-time error report and exit with the error number. Nothing is rolled back.
#pragma once

#include <functional>
#include <string>

#include "platform/status.h"

namespace orv {

struct FatalError {
  explicit FatalError(Status failed, std::string own_line = {})
      : status(std::move(failed)), line(std::move(own_line)) {}
  Status status;
  // Reported in place of the run-time error line when not empty: an end that no file
  // failure caused (the keys' input closed), with the status giving its exit code.
  std::string line;
};

// Throws FatalError when the status is not OK.
void Check(Status s);

// "Run-time error N: <description>, <DOS path>" (the path part only when known);
// `shown_path`, when not empty, stands in the place of the DOS path (the DOS path with
// its host path). A failed lock reads "Run-time error 31: general failure taking a lock,
// <DOS path>".
std::string FatalReportLine(const Status& s, const std::string& shown_path = {});

// The process exit code of a fatal error: the error number, its low 8 bits when above
// 255, and 255 when those bits are all zero, so that a failure never exits 0.
int FatalExitCode(const Status& s);

// Runs a program's body and returns its exit code. A FatalError ending it is handed to
// `report` as the run-time error line (or its own line), and its FatalExitCode is
// returned instead. `show`,
// when given, turns the failed DOS path into the text the line shows.
int RunToEnd(const std::function<int()>& body,
             const std::function<void(const std::string& line)>& report,
             const std::function<std::string(const std::string& dos_path)>& show = {});

}  // namespace orv
