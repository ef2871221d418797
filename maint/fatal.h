// The one way an unexpected file failure ends ORVANE: the step that meets it throws
// FatalError, and main catches it once, at the top, to write the run-time error report
// and exit with the error number. Nothing is rolled back.
#pragma once

#include <string>

#include "platform/status.h"

namespace orv {

struct FatalError {
  Status status;
};

// Throws FatalError when the status is not OK.
void Check(Status s);

// "Run-time error N: <description>, <DOS path>" (the path part only when known).
std::string FatalReportLine(const Status& s);

// The process exit code of a fatal error: the error number, low 8 bits when above 255
// (and 1 when those bits are all zero, so that a failure never exits 0).
int FatalExitCode(const Status& s);

}  // namespace orv
