// The run log ORVANE.LOG: a CP437 text file whose lines end in CR LF. A missing log is
// created with its header line and an empty line; the run then holds it open for
// appending until the end of the run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace orv {

class RunLog {
 public:
  // What stays of a log whose report could not be posted.
  static constexpr uint32_t kKeptSize = 64 * 1024;

  // "\xFE Orvane Log - Created at " + clock text.
  static std::string HeaderLine(const std::string& clock_text);

  // Creates the file with the header line and an empty line when it does not exist
  // (FilePresent); an existing log is left as it is.
  static Status CreateIfMissing(Platform& platform, const std::string& dos_path,
                                const std::string& clock_text);

  // Cuts a log longer than `limit` bytes to its last whole lines, after a first line
  // that says how much was cut, so that the whole is at most `limit` bytes. The log is
  // rewritten in place under the append lock, so that lines other runs append meanwhile
  // land after it. A missing log is left missing.
  static Status KeepLast(Platform& platform, const std::string& dos_path, uint32_t limit);

  // Appends one line to the existing log at `dos_path` and closes it again.
  static Status Append(Platform& platform, const std::string& dos_path, std::string_view text);

  // Opens an existing log for appending (positioned at its end).
  Status Open(Platform& platform, const std::string& dos_path);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // Appends the text and CR LF.
  Status WriteLine(std::string_view text);
  // Closes the file; closing a closed log is OK.
  Status Close();

 private:
  std::unique_ptr<File> file_;
  std::string path_;
  Platform* platform_ = nullptr;
};

}  // namespace orv
