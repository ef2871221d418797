#include "common/whole_file.h"

#include <memory>

namespace orv {
namespace {

// The directory part of a DOS path: up to its last separator or drive colon.
std::string DirectoryOf(const std::string& dos_path) {
  const size_t end = dos_path.find_last_of("\\/:");
  return end == std::string::npos ? std::string() : dos_path.substr(0, end + 1);
}

// The same failure, named by the file being replaced rather than the temporary one.
Status Named(const Status& s, const std::string& dos_path, const char* op) {
  return Status::Error(s.code(), dos_path, *s.op() != '\0' ? s.op() : op);
}

}  // namespace

Status ReplaceWholeFile(Platform& platform, const std::string& dos_path, std::string_view bytes) {
  std::string temp;
  std::unique_ptr<File> file;
  Status s = platform.CreateTemp(DirectoryOf(dos_path), &temp, &file);
  if (!s.ok()) return Named(s, dos_path, "create");
  s = file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (s.ok()) s = file->Flush();
  const Status closed = file->Close();
  if (s.ok()) s = closed;
  if (s.ok()) s = platform.Rename(temp, dos_path);
  if (!s.ok()) {
    (void)platform.Delete(temp);
    return Named(s, dos_path, "write");
  }
  return Status::Ok();
}

}  // namespace orv
