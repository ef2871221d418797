#include "common/on_line_file.h"

#include "common/file_routines.h"
#include "common/record_file.h"
#include "common/text_routines.h"
#include "platform/coding.h"

namespace orv {

Status IsOnLine(Platform& platform, const std::string& dos_path, const std::string& name,
                bool* on_line) {
  *on_line = false;
  if (!FilePresent(platform, dos_path)) return Status::Ok();
  RecordFile file;
  Status s = file.Open(platform, dos_path, OnLineRecord::kSize, OpenMode::kReadOnly);
  if (!s.ok()) return s;
  const std::string wanted = UpperCaseText(name);
  RecordReader reader(file);
  while (!*on_line && reader.Next()) {
    const std::string caller =
        GetPascal(reader.record() + OnLineRecord::kNameOffset, OnLineRecord::kNameCapacity);
    if (caller.empty()) continue;  // a free line
    const std::string handle =
        GetPascal(reader.record() + OnLineRecord::kHandleOffset, OnLineRecord::kNameCapacity);
    *on_line =
        UpperCaseText(caller) == wanted || (!handle.empty() && UpperCaseText(handle) == wanted);
  }
  if (!reader.status().ok()) return reader.status();
  return file.Close();
}

}  // namespace orv
