// A buffered line reader for message templates. Lines end at carriage return/line feed,
// at a lone carriage return and at a lone line feed (files edited on the host); Ctrl-Z
// is skipped (it does not end the file); a line longer than 255 characters comes in
// pieces of 255.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "msgbase/file_layer.h"

namespace orv {

class TextReader {
 public:
  static constexpr uint16_t kBufferSize = 1024;
  static constexpr size_t kMaxLine = 255;

  explicit TextReader(Platform& platform) : file_(platform) {}

  // Opens the file read-only shared and loads the first block. On failure nothing is
  // open and HasMoreText is false; otherwise HasMoreText is true when the file holds at
  // least one byte.
  Status OpenText(const std::string& name);
  // The next line without its line end, at most 255 characters. At the end of the file
  // the result is empty and HasMoreText false.
  std::string ReadTextLine();
  // The last ReadTextLine consumed at least one character of a line.
  bool HasMoreText() const { return has_more_; }
  // The first failed read since OpenText; a read that fails ends the text there, so a
  // caller tells a damaged file from a shorter one by this.
  const Status& status() const { return status_; }
  // Closes the file. A second close is harmless.
  Status CloseText();

 private:
  void FillBuffer();
  uint8_t PeekChar() const;
  uint8_t NextChar();

  DosFile file_;
  std::array<uint8_t, kBufferSize> buffer_{};
  uint16_t buf_pos_ = 1;  // 1-based index of the next character
  uint16_t buf_count_ = 0;
  uint32_t buf_file_pos_ = 0;
  bool has_more_ = false;
  bool after_cr_ = false;  // the last line ended at a carriage return
  Status status_;
};

// The composer's calling order: NewTextReader; OpenText; ReadTextLine; while
// HasMoreText: use the line, ReadTextLine; CloseText; FreeTextReader in every case.
std::unique_ptr<TextReader> NewTextReader(Platform& platform);
// Closes the file (errors ignored) and releases the reader; the pointer becomes empty.
void FreeTextReader(std::unique_ptr<TextReader>* reader);

// Free-function spellings of the reader's operations, as the composer calls them.
inline Status OpenText(TextReader& r, const std::string& name) { return r.OpenText(name); }
inline std::string ReadTextLine(TextReader& r) { return r.ReadTextLine(); }
inline bool HasMoreText(const TextReader& r) { return r.HasMoreText(); }
inline Status CloseText(TextReader& r) { return r.CloseText(); }

}  // namespace orv
