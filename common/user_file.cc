#include "common/user_file.h"

#include "common/text_routines.h"

namespace orv {

Status UserFile::Open(Platform& platform, const std::string& dos_path) {
  position_ = 0;
  return file_.Open(platform, dos_path, UserRecord::kSize);
}

Status UserFile::Read(uint32_t k) {
  Status s = file_.ReadRecord(k, &record_);
  if (s.ok()) position_ = k + 1;
  return s;
}

Status UserFile::Rewrite(uint32_t k) {
  Status s = file_.WriteRecord(k, record_);
  if (s.ok()) position_ = k + 1;
  return s;
}

Status UserFile::FindUserByName(const std::string& name, bool* found) {
  *found = false;
  position_ = 0;
  const std::string wanted = UpperCaseText(name);
  // The count is taken again at every step: the BBS may add or drop records meanwhile.
  for (uint32_t k = 0; k < file_.Count(); ++k) {
    Status s = Read(k);
    if (!s.ok()) return s;
    if (UpperCaseText(record_.UserName()) == wanted) {
      *found = true;
      return Status::Ok();
    }
  }
  return Status::Ok();
}

}  // namespace orv
