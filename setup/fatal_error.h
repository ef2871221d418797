// The one way an unexpected I/O failure leaves the editor: the failing status travels up
// as a FatalError to main, which restores the terminal and prints the run-time error
// report. The exception never leaves the setup folder.
#pragma once

#include <string>

#include "platform/status.h"

namespace orv::setup {

struct FatalError {
  Status status;
};

// Throws FatalError for a failed status; an OK status passes.
inline void Check(Status status) {
  if (!status.ok()) throw FatalError{std::move(status)};
}

// "Run-time error 5: access denied, C:\BBS\ORVANE.CFG"
std::string FatalReport(const Status& status);

}  // namespace orv::setup
