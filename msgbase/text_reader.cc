/*
 * Cuts a file into lines out of a 1024-byte block buffer. OpenText loads the first block, and
 * NextChar and ReadTextLine refill as soon as a block is used up, so a zero buf_count_ means that
 * the text has ended or a read has failed. after_cr_ carries a carriage return over to the next
 * ReadTextLine, which may find the matching line feed in a newly loaded block.
 */
#include "msgbase/text_reader.h"

#include <algorithm>

namespace orv {

namespace {
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCtrlZ = 26;
}  // namespace

Status TextReader::OpenText(const std::string& name) {
  status_ = Status::Ok();
  file_.AssignFile(name);
  file_.SetOpenMode(OpenMode::kReadOnly);
  Status st = file_.OpenShared(1);
  if (!st.ok()) {
    buf_count_ = 0;
    has_more_ = false;
    return st;
  }
  FillBuffer();
  after_cr_ = false;
  has_more_ = buf_count_ > 0;
  return st;
}

void TextReader::FillBuffer() {
  buf_file_pos_ = file_.FilePos();
  uint32_t got = 0;
  Status st = file_.ReadBlock(buffer_.data(), kBufferSize, &got);
  if (!st.ok() && status_.ok()) status_ = st;
  // A failed read counts as zero bytes, which stops the loop in ReadTextLine the same way as the
  // end of the file.
  buf_count_ = st.ok() ? static_cast<uint16_t>(got) : 0;
  buf_pos_ = 1;
}

uint8_t TextReader::PeekChar() const {
  return buf_count_ > 0 && buf_pos_ <= buf_count_ ? buffer_[buf_pos_ - 1] : 0;
}

uint8_t TextReader::NextChar() {
  uint8_t c = PeekChar();
  ++buf_pos_;
  if (buf_pos_ > buf_count_) FillBuffer();
  return c;
}

std::string TextReader::ReadTextLine() {
  // The line feed of a carriage return/line feed pair belongs to the line before.
  if (after_cr_ && buf_count_ > 0 && PeekChar() == kLf) (void)NextChar();
  after_cr_ = false;
  std::string line;
  has_more_ = false;
  while (buf_count_ > 0) {  // else the end of the file (or a failed read)
    // The characters up to a line end or Ctrl-Z, within the buffer and the line, at once.
    const uint8_t* run = &buffer_[buf_pos_ - 1];
    // A full line has already left the loop and buf_pos_ is within the block, so room is at least
    // 1 and n == 0 means a line end or Ctrl-Z comes next. With buf_count_ 1024, buf_pos_ 1000 and
    // 240 characters in the line, room is min(25, 15) = 15.
    const size_t room = std::min<size_t>(buf_count_ - buf_pos_ + 1, kMaxLine - line.size());
    size_t n = 0;
    while (n < room && run[n] != kCr && run[n] != kLf && run[n] != kCtrlZ) ++n;
    if (n > 0) {
      line.append(reinterpret_cast<const char*>(run), n);
      has_more_ = true;
      buf_pos_ = static_cast<uint16_t>(buf_pos_ + n);
      if (buf_pos_ > buf_count_) FillBuffer();
      if (line.size() >= kMaxLine) break;
      continue;
    }
    uint8_t c = NextChar();
    if (c == kCtrlZ) continue;
    has_more_ = true;
    if (c == kLf) break;
    if (c == kCr) {
      after_cr_ = true;
      break;
    }
  }
  return line;
}

Status TextReader::CloseText() {
  // With the buffer emptied, a ReadTextLine after the close gives an empty line instead of
  // leftover characters.
  buf_count_ = 0;
  return file_.Close();
}

std::unique_ptr<TextReader> NewTextReader(Platform& platform) {
  return std::make_unique<TextReader>(platform);
}

void FreeTextReader(std::unique_ptr<TextReader>* reader) {
  if (*reader) (void)(*reader)->CloseText();
  reader->reset();
}

}  // namespace orv
