/*
 * Takes a snapshot of the matching directory entries in StartFind and hands them out one at a
 * time. StartFind calls FindNext itself, so the first match is already current when it returns,
 * and dos_error_ tells FoundAny and FoundName whether there is one.
 */
#include "msgbase/file_finder.h"

namespace orv {

namespace {
constexpr uint8_t kFindAttributes = attr::kReadOnly | attr::kArchive;  // 0x21
constexpr size_t kMaxDir = 67;
}  // namespace

void FileFinder::StartFind(const std::string& mask) {
  entries_.clear();
  next_ = 0;
  found_ = DirEntry{};
  std::string full;
  if (!platform_->FullPath(mask, &full).ok()) full = mask;
  // A colon also ends the directory part, so an unexpanded "C:*.TXT" splits into "C:" and "*.TXT".
  size_t slash = full.find_last_of("\\:");
  dir_ = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
  size_t dot = file.find('.');
  name_ = file.substr(0, dot).substr(0, 8);
  ext_ = dot == std::string::npos ? std::string() : file.substr(dot).substr(0, 4);
  // This check comes before Find, so a directory that is too long is never searched.
  if (dir_.size() > kMaxDir) {
    dos_error_ = dos::kPathNotFound;
    return;
  }
  Status st = platform_->Find(full, kFindAttributes, &entries_);
  if (!st.ok()) {
    entries_.clear();
    dos_error_ = st.code();
    return;
  }
  FindNext();
}

void FileFinder::FindNext() {
  if (next_ >= entries_.size()) {
    dos_error_ = dos::kNoMoreFiles;
    found_ = DirEntry{};
    return;
  }
  found_ = entries_[next_++];
  dos_error_ = 0;
}

std::string FileFinder::FoundName() const {
  return dos_error_ == 0 ? found_.name.substr(0, 12) : std::string();
}

std::unique_ptr<FileFinder> NewFileFinder(Platform& platform) {
  return std::make_unique<FileFinder>(platform);
}

void FreeFileFinder(std::unique_ptr<FileFinder>* finder) { finder->reset(); }

}  // namespace orv
