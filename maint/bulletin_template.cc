/*
 * Copies a template to a string while replacing each marked code with its value. ExpandTemplate
 * walks the bytes and asks LookUpField about each letter, and WriteField then lays the value out
 * by the pad run that follows, moving the shared position past it.
 */
#include "maint/bulletin_template.h"

#include "platform/ascii.h"

namespace orv {
namespace {

bool IsPad(char c) { return c == '|' || c == '\\' || c == '/'; }

}  // namespace

void WriteField(std::string_view template_bytes, size_t* position, const std::string& value,
                std::string* out) {
  size_t end = *position;
  while (end < template_bytes.size() && IsPad(template_bytes[end])) ++end;
  if (end == *position) {
    out->append(value);
    return;
  }
  // The 2 stands for the mark and the letter, so a field fills the columns it takes up in the
  // template: a code with "\\\" is 5 wide.
  const size_t width = 2 + (end - *position);
  const char last = template_bytes[end - 1];
  *position = end;
  std::string_view text(value);
  // Cutting first keeps the subtraction below from wrapping around, since the text is now never
  // longer than the width.
  text = text.substr(0, width);
  const size_t blanks = width - text.size();
  size_t before = 0;
  if (last == '/') before = blanks;
  // Halving rounds down: "abcd" in 7 columns leaves 3 blanks, 1 before and 2 after.
  if (last == '|') before = blanks / 2;
  out->append(before, ' ');
  out->append(text);
  out->append(blanks - before, ' ');
}

void ExpandTemplate(BulletinKind kind, std::string_view template_bytes, const FieldSources& sources,
                    std::string* out) {
  size_t i = 0;
  while (i < template_bytes.size()) {
    char c = template_bytes[i++];
    if (c != kFieldCodeMark) {
      out->push_back(c);
      continue;
    }
    if (i == template_bytes.size()) break;
    char letter = template_bytes[i++];
    std::string value;
    switch (LookUpField(kind, UpperCaseChar(letter), sources, &value)) {
      case FieldCode::kValue:
        WriteField(template_bytes, &i, value, out);
        break;
      // The position stays just after the letter, so a pad run there is copied by the next rounds
      // of the loop.
      case FieldCode::kNoOutput:
        break;
      case FieldCode::kUnknown:
        out->push_back(kFieldCodeMark);
        out->push_back(letter);
        break;
    }
  }
}

}  // namespace orv
