#include "common/node_log.h"

#include "common/text_routines.h"

namespace orv {

std::string NodeLogPath(const std::string& system_log_path, unsigned node) {
  std::string path = CutText(system_log_path);
  const std::string number = std::to_string(node);
  for (size_t at = UpperCaseText(path).find("*N"); at != std::string::npos;
       at = UpperCaseText(path).find("*N")) {
    path = CutText(path.substr(0, at) + number + path.substr(at + 2));
  }
  return path;
}

namespace {

bool ContainsAnyCase(std::string_view line, std::string_view upper_phrase) {
  return UpperCaseText(line).find(upper_phrase) != std::string::npos;
}

constexpr std::string_view kIncorrectPassword = "INCORRECT PASSWORD :";

}  // namespace

bool IsCallStart(std::string_view line) { return line.find("on-line") != std::string_view::npos; }
bool IsIncorrectPassword(std::string_view line) { return ContainsAnyCase(line, kIncorrectPassword); }
bool IsExceededMaximum(std::string_view line) { return ContainsAnyCase(line, "EXCEEDED MAXIMUM"); }
bool IsSecurityLevel(std::string_view line) { return ContainsAnyCase(line, "SECURITY LEVEL"); }
bool IsLostCarrier(std::string_view line) { return ContainsAnyCase(line, "LOST CARRIER"); }
bool IsNewUserCompleted(std::string_view line) {
  return ContainsAnyCase(line, "COMPLETED NEW-USER PROCEDURE");
}

std::string CallerName(std::string_view line) {
  size_t p = line.find("on-line");
  // The blank in front of "on-line" and everything after it go.
  if (p == std::string_view::npos || p < 1) return {};
  std::string_view head = line.substr(0, p - 1);
  size_t r = head.find("RA");
  if (r == std::string_view::npos || r + 5 > head.size()) return {};
  return CutText(head.substr(r + 5));
}

std::string PasswordText(std::string_view line) {
  size_t q = UpperCaseText(line).find(kIncorrectPassword);
  // The phrase (20 characters) and the character after it are skipped; without the
  // phrase the text starts at the 21st character.
  size_t start = q == std::string::npos ? 20 : q + kIncorrectPassword.size() + 1;
  if (start >= line.size()) return {};
  return CutText(line.substr(start));
}

Status LogReader::Open(Platform& platform, const std::string& dos_path) {
  file_.reset();
  buf_.clear();
  pos_ = 0;
  eof_ = false;
  pending_lf_ = false;
  status_ = Status::Ok();
  Status s = platform.Open(dos_path, OpenMode::kReadOnly, &file_);
  if (!s.ok()) {
    file_.reset();
    return Status::Error(s.code(), dos_path);
  }
  return Status::Ok();
}

bool LogReader::Fill() {
  if (eof_ || !file_) return false;
  buf_.resize(4096);
  uint32_t got = 0;
  Status s = file_->Read(buf_.data(), static_cast<uint32_t>(buf_.size()), &got);
  if (!s.ok()) {
    status_ = Status::Error(s.code(), file_->Name());
    got = 0;
  }
  buf_.resize(got);
  pos_ = 0;
  if (got == 0) eof_ = true;
  return got > 0;
}

int LogReader::Next() {
  if (pos_ >= buf_.size() && !Fill()) return -1;
  return static_cast<uint8_t>(buf_[pos_++]);
}

bool LogReader::ReadLine(std::string* line) {
  line->clear();
  int c = Next();
  if (c == '\n' && pending_lf_) c = Next();
  pending_lf_ = false;
  if (c < 0) return false;
  while (c >= 0 && c != '\r' && c != '\n') {
    if (line->size() < kMaxText) line->push_back(static_cast<char>(c));
    c = Next();
  }
  pending_lf_ = c == '\r';
  return true;
}

Status LogReader::Close() {
  if (!file_) return Status::Ok();
  Status s = file_->Close();
  std::string name = file_->Name();
  file_.reset();
  if (!s.ok()) return Status::Error(s.code(), name);
  return Status::Ok();
}

}  // namespace orv
