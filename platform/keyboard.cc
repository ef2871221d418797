// Scripted keys for tests, and the decoder that turns the bytes a terminal sends into
// DOS key codes: escape sequences by table, UTF-8 characters into CP437.
#include "platform/keyboard.h"

#include <string>

#include "platform/screen.h"

namespace orv {

void ScriptedKeyboard::Type(std::string_view cp437) {
  for (char c : cp437) keys_.push_back(static_cast<uint8_t>(c));
}

uint8_t ScriptedKeyboard::ReadKey() {
  if (keys_.empty()) return key::kEsc;
  const uint8_t code = keys_.front();
  keys_.pop_front();
  return code;
}

namespace {

constexpr char kEscByte = 0x1B;

struct Sequence {
  std::string_view body;  // what follows ESC
  uint8_t scan;           // the extended key's scan code
};

// Escape sequences of xterm, VT220, rxvt and the Linux console.
// clang-format off
constexpr Sequence kSequences[] = {
    {"[A", key::kUp},      {"[B", key::kDown},    {"[C", key::kRight},  {"[D", key::kLeft},
    {"OA", key::kUp},      {"OB", key::kDown},    {"OC", key::kRight},  {"OD", key::kLeft},
    {"[H", key::kHome},    {"[1~", key::kHome},   {"OH", key::kHome},   {"[7~", key::kHome},
    {"[F", key::kEnd},     {"[4~", key::kEnd},    {"OF", key::kEnd},    {"[8~", key::kEnd},
    {"[5~", key::kPgUp},   {"[6~", key::kPgDn},   {"[2~", key::kInsert}, {"[3~", key::kDelete},
    {"OP", key::kF1},      {"OQ", key::kF1 + 1},  {"OR", key::kF1 + 2}, {"OS", key::kF1 + 3},
    {"[11~", key::kF1},    {"[12~", key::kF1 + 1}, {"[13~", key::kF1 + 2}, {"[14~", key::kF1 + 3},
    {"[15~", key::kF1 + 4}, {"[17~", key::kF1 + 5}, {"[18~", key::kF1 + 6}, {"[19~", key::kF1 + 7},
    {"[20~", key::kF1 + 8}, {"[21~", key::kF1 + 9},
    {"[[A", key::kF1},     {"[[B", key::kF1 + 1}, {"[[C", key::kF1 + 2}, {"[[D", key::kF1 + 3},
    {"[[E", key::kF1 + 4},
};
// clang-format on

void EmitScan(std::string_view body, std::vector<uint8_t>* keys) {
  for (const Sequence& s : kSequences) {
    if (s.body == body) {
      keys->push_back(0);
      keys->push_back(s.scan);
      return;
    }
  }
  // Unknown complete sequences (modified keys, mouse reports, ...) are dropped.
}

// Length of the escape sequence at the front of `p` (which starts with ESC), 0 when it is
// not complete yet, or -1 when ESC does not begin a sequence at all.
int SequenceLength(std::string_view p) {
  if (p.size() < 2) return 0;
  if (p[1] == 'O') return p.size() < 3 ? 0 : 3;
  if (p[1] != '[') return -1;
  if (p.size() >= 3 && p[2] == '[') return p.size() < 4 ? 0 : 4;  // Linux console F1-F5
  for (size_t i = 2; i < p.size(); ++i) {
    const auto b = static_cast<uint8_t>(p[i]);
    if (b >= 0x40 && b <= 0x7E) return static_cast<int>(i + 1);  // final byte
    if (b < 0x20 || b > 0x3F) return static_cast<int>(i);        // broken: drop what came before
  }
  return 0;
}

// Length of a UTF-8 character from its lead byte; 0 for a byte that cannot lead.
int Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes a UTF-8 character at the front; returns the bytes used, 0 when incomplete.
int DecodeUtf8(std::string_view p, std::vector<uint8_t>* keys) {
  const int length = Utf8Length(static_cast<uint8_t>(p[0]));
  if (length == 0) return 1;  // stray byte: dropped
  char32_t c = static_cast<uint8_t>(p[0]) & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if (i >= static_cast<int>(p.size())) return 0;
    const auto b = static_cast<uint8_t>(p[i]);
    if ((b & 0xC0) != 0x80) return i;  // broken character: dropped
    c = (c << 6) | (b & 0x3F);
  }
  // A glyph of a control byte (such as ←) never becomes a control key.
  const uint8_t byte = UnicodeToCp437(c);
  if (byte >= 0x20) keys->push_back(byte);
  return length;
}

// Decodes the key at the front of `p`; returns the bytes used, 0 when more are needed.
int DecodeFront(std::string_view p, std::vector<uint8_t>* keys) {
  const auto b = static_cast<uint8_t>(p[0]);
  if (b == kEscByte) {
    const int length = SequenceLength(p);
    if (length == 0) return 0;
    if (length < 0) {
      keys->push_back(key::kEsc);
      return 1;
    }
    if (p[length - 1] >= 0x40) EmitScan(p.substr(1, length - 1), keys);
    return length;
  }
  if (b >= 0x80) return DecodeUtf8(p, keys);
  if (b == 0x7F || b == 0x08) {
    keys->push_back(key::kBackspace);
  } else if (b == '\r' || b == '\n') {
    keys->push_back(key::kEnter);
  } else {
    keys->push_back(b);
  }
  return 1;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<uint8_t>* keys) {
  pending_.append(bytes);
  size_t used = 0;
  while (used < pending_.size()) {
    const int n = DecodeFront(std::string_view(pending_).substr(used), keys);
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  pending_.erase(0, used);
}

void KeyDecoder::Timeout(std::vector<uint8_t>* keys) {
  while (!pending_.empty()) {
    std::string rest = pending_.substr(1);
    if (pending_[0] == kEscByte) keys->push_back(key::kEsc);  // an unfinished UTF-8 lead is dropped
    pending_.clear();
    Feed(rest, keys);
  }
}

}  // namespace orv
