// The message template reader over arbitrary files: the lines it gives must be those of
// a plain model (Ctrl-Z dropped, CR LF, CR and LF ending lines, a longer line in pieces
// of 255), through its buffer refills at every size, and it ends.
//   input: the file
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "msgbase/text_reader.h"

using namespace orv;

namespace {

std::vector<std::string> ModelLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t p = 0;
  bool after_cr = false;
  while (p < bytes.size()) {
    if (after_cr && bytes[p] == '\n') ++p;
    after_cr = false;
    std::string line;
    bool any = false;
    while (p < bytes.size()) {
      char c = bytes[p++];
      if (c == 0x1A) continue;
      any = true;
      if (c == '\n') break;
      if (c == '\r') {
        after_cr = true;
        break;
      }
      line += c;
      if (line.size() == TextReader::kMaxLine) break;
    }
    if (any) lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::ScratchDrive& drive = fuzz::ScratchDrive::Get();
  drive.Reset();
  drive.Write("BBS/TEMPLATE.1", bytes);

  std::unique_ptr<TextReader> reader = NewTextReader(drive.platform());
  FUZZ_CHECK(OpenText(*reader, "C:\\BBS\\TEMPLATE.1").ok());
  FUZZ_CHECK(HasMoreText(*reader) == !bytes.empty());
  std::vector<std::string> lines;
  for (std::string line = ReadTextLine(*reader); HasMoreText(*reader);
       line = ReadTextLine(*reader)) {
    FUZZ_CHECK(lines.size() < bytes.size());
    lines.push_back(line);
  }
  FUZZ_CHECK(CloseText(*reader).ok());
  FreeTextReader(&reader);
  FUZZ_CHECK(lines == ModelLines(bytes));
  return 0;
}
