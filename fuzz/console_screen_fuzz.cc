// The console's screen: console texts (names, log lines, template text as they reach
// the console) and the operations between them. A screen whose cells are read after
// every operation, which so draws each text at once, and one left to hold texts back
// must end alike: cells, cursor, text attribute and line state, and the same lines
// ended (as they read then) and tones sounded.
//   input: operations, each an opcode byte followed by its arguments; a text is a
//   length byte and that many bytes
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console_routines.h"
#include "fuzz/fuzz_support.h"
#include "platform/screen.h"

using namespace orv;

namespace {

// What the plain renderer sees: each ended line as it reads, and the tones.
class Record : public ScreenObserver {
 public:
  void LineEnded(const Screen& screen, int row) override {
    seen += "line " + std::to_string(row) + " " + std::to_string(screen.LineStartRow()) + ":";
    for (int col = 1; col <= Screen::kColumns; ++col) seen.push_back(char(screen.CharAt(row, col)));
    seen += "\n";
  }
  void Tones(const Screen&) override { seen += "tones\n"; }
  std::string seen;
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  int Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Text() {
    const size_t n = std::min<size_t>(static_cast<size_t>(Byte()), size_ - std::min(at_, size_));
    std::string text(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// One operation on both screens; the first is read after it.
void Apply(Input& in, Screen& drawn, Screen& held) {
  const int op = in.Byte() % 12;
  const std::string text = op <= 2 ? in.Text() : std::string();
  const int a = in.Byte() % 83, b = in.Byte() % 28, c = in.Byte() % 83, d = in.Byte() % 28;
  for (Screen* s : {&drawn, &held}) {
    switch (op) {
      case 0:
        WriteColour(*s, text);
        break;
      case 1:
        s->Write(text);
        break;
      case 2:
        s->WriteLn(text);
        break;
      case 3:
        s->ClrEol();
        break;
      case 4:
        s->GotoXY(1, s->WhereY());
        break;
      case 5:
        s->GotoXY(a, b);
        break;
      case 6:
        s->Window(std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d));
        break;
      case 7:
        s->ClrScr();
        break;
      case 8:
        s->TextColor(static_cast<uint8_t>(a * 3 + b));
        break;
      case 9:
        s->TextBackground(static_cast<uint8_t>(a));
        break;
      case 10:
        s->PutCell(b, a, static_cast<uint8_t>(c * 3), static_cast<uint8_t>(d * 9));
        break;
      case 11: {
        ScreenBuffer saved;
        SaveScreen(*s, &saved);
        s->ClrScr();
        RestoreScreen(*s, saved);
        break;
      }
    }
  }
  (void)drawn.Video();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Screen drawn, held;
  Record drawn_seen, held_seen;
  drawn.AddObserver(&drawn_seen);
  held.AddObserver(&held_seen);
  drawn.Window(1, 16, 79, 22);
  held.Window(1, 16, 79, 22);
  Input in(data, size);
  for (int ops = 0; !in.empty() && ops < 400; ++ops) Apply(in, drawn, held);
  FUZZ_CHECK(held.WhereX() == drawn.WhereX() && held.WhereY() == drawn.WhereY());
  FUZZ_CHECK(held.TextAttr() == drawn.TextAttr());
  FUZZ_CHECK(held.UnfinishedRow() == drawn.UnfinishedRow());
  FUZZ_CHECK(held.LineStartRow() == drawn.LineStartRow());
  FUZZ_CHECK(held_seen.seen == drawn_seen.seen);
  FUZZ_CHECK(std::equal(drawn.Video(), drawn.Video() + Screen::kVideoSize, held.Video()));
  return 0;
}
