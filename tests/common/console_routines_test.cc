#include "common/console_routines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/terminal.h"

namespace orv {
namespace {

class CountingObserver : public ScreenObserver {
 public:
  void Changed(const Screen&) override { ++changes; }
  int changes = 0;
};

TEST(WriteColourTest, ColoursByClassAndLeavesBackground) {
  Screen screen;
  screen.TextBackground(1);
  screen.TextColor(14);
  screen.GotoXY(1, 1);
  WriteColour(screen, " \xFE Done 1.00");
  // column: 1 blank, 2 block, 3 blank, 4 D, 5-7 one, 8 blank, 9 '1', 10 '.', 11-12 "00"
  const int expected_fg[] = {14, 9, 9, 7, 15, 15, 15, 15, 11, 9, 11, 11};
  for (int col = 1; col <= 12; ++col) {
    EXPECT_EQ(screen.AttrAt(1, col) & 0x0F, expected_fg[col - 1]) << "column " << col;
    EXPECT_EQ((screen.AttrAt(1, col) >> 4) & 0x07, 1) << "column " << col;
  }
  EXPECT_EQ(screen.RowText(1), " \xFE Done 1.00");
  EXPECT_EQ(screen.TextAttr() & 0x0F, 11);  // the last colour stays in force
  EXPECT_EQ(screen.WhereY(), 1);            // no line end
  EXPECT_EQ(screen.WhereX(), 13);
}

TEST(WriteColourTest, ClassTable) {
  struct Case {
    uint8_t byte;
    int colour;
  } cases[] = {{'!', 9},   {'/', 9},  {'0', 11}, {'9', 11},  {':', 9},  {'@', 9},   {'A', 7},
               {'Z', 7},   {'[', 9},  {'`', 9},  {'a', 15},  {'z', 15}, {'{', 9},   {'~', 9},
               {0x7F, -1}, {0x80, 9}, {0xFE, 9}, {0xFF, -1}, {' ', -1}, {0x1B, -1}, {0x00, -1}};
  for (const Case& c : cases) EXPECT_EQ(ColourClass(c.byte), c.colour) << int(c.byte);
}

// The colour writer as a run of Write calls, one per change of colour with TextColor
// between them: what WriteColour must leave on the screen and on the plain console.
void WriteColourPieceByPiece(Screen& screen, std::string_view text) {
  int previous = -2;
  size_t run_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int colour = ColourClass(static_cast<uint8_t>(text[i]));
    if (colour < 0 || colour == previous) continue;
    screen.Write(text.substr(run_start, i - run_start));
    screen.TextColor(static_cast<uint8_t>(colour));
    previous = colour;
    run_start = i;
  }
  screen.Write(text.substr(run_start));
}

// One console operation of a maintenance run. kColour writes its pieces with WriteColour
// one after the other; the reference writes them joined, piece by piece of colour.
struct Step {
  enum Kind { kColour, kWrite, kLineEnd, kClrEol, kLineStart, kWindow, kClrScr, kBlinkFg } kind;
  std::vector<std::string> pieces = {};
};

struct ToneCounter : ScreenObserver {
  void Tones(const Screen&) override { ++tones; }
  int tones = 0;
};

// A screen with a plain session on a pipe: what it shows and what it printed.
struct PlainConsole {
  PlainConsole() {
    EXPECT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    session = AttachPlain(&screen, fds[1]);
    screen.AddObserver(&counter);
  }
  ~PlainConsole() {
    close(fds[0]);
    close(fds[1]);
  }
  std::string Printed() {
    session->Finish();
    std::string out(65536, '\0');
    const ssize_t n = read(fds[0], out.data(), out.size());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
  }
  void Run(const Step& step, bool reference) {
    std::string joined;
    for (const std::string& p : step.pieces) joined += p;
    switch (step.kind) {
      case Step::kColour:
        if (reference) {
          WriteColourPieceByPiece(screen, joined);
        } else {
          for (const std::string& p : step.pieces) WriteColour(screen, p);
        }
        break;
      case Step::kWrite:
        screen.Write(joined);
        break;
      case Step::kLineEnd:
        screen.WriteLn();
        break;
      case Step::kClrEol:
        screen.ClrEol();
        break;
      case Step::kLineStart:
        screen.GotoXY(1, screen.WhereY());
        break;
      case Step::kWindow:
        screen.Window(1, 16, 79, 22);
        screen.TextBackground(1);
        break;
      case Step::kClrScr:
        screen.ClrScr();
        break;
      case Step::kBlinkFg:
        screen.TextColor(14 + 128);
        break;
    }
  }

  Screen screen;
  int fds[2] = {-1, -1};
  std::unique_ptr<ConsoleSession> session;
  ToneCounter counter;
};

using S = Step;
const S kWin{S::kWindow}, kEnd{S::kLineEnd}, kEol{S::kClrEol}, kHome{S::kLineStart};

S Colour(std::vector<std::string> pieces) { return {S::kColour, std::move(pieces)}; }

TEST(WriteColourTest, LeavesTheScreenAndThePlainConsoleAsWritingItPieceByPiece) {
  const std::string long_name(70, 'n');
  const struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"checking lines, the last one ended",
       {kWin, kHome, Colour({" \xFE Checking ", "Alexander Longname-Smith", "'s account ..."}),
        kEol, kHome, Colour({" \xFE Checking ", "Al Li", "'s account ..."}), kEol, kEnd,
        Colour({" \xFA Done"}), kEnd}},
      {"checking line left open at the end",
       {kWin, kHome, Colour({" \xFE Checking ", "Bo", "'s account ..."}), kEol}},
      {"line ends, tones and backspaces inside the text",
       {kWin, Colour({" \xFA a1\r\nB2 \x07x\x08y", "\r\n\r\nend:"}), kEnd}},
      {"control bytes, high bytes, 0x7F and 0xFF",
       {Colour({"\x1B[5m \x7F\xFF\x80\xFE\x01z9Z ", "~{[`@:/!"}), kEnd}},
      {"a line that fills the window's width and one that wraps",
       {kWin, Colour({std::string(79, 'a')}), kEnd, Colour({"xY", long_name, long_name}), kEnd}},
      {"a line taller than the window scrolls its top away",
       {kWin, Colour({std::string(7 * 79 + 5, 'A') + "b1."}), kEnd, Colour({"after"}), kEnd}},
      {"blink and colour kept up to the first character of a class",
       {{S::kBlinkFg}, Colour({"   ", " \x01 A"}), kEnd, {S::kClrScr}, Colour({"\r\n"})}},
      {"carriage return over a longer text",
       {Colour({"long text here", "\rshort"}), kEnd, Colour({"tab\tand\ttext"}), kEol}},
  };
  for (const Case& c : cases) {
    PlainConsole reference, made;
    for (const Step& step : c.steps) {
      reference.Run(step, true);
      made.Run(step, false);
    }
    const Screen &r = reference.screen, &m = made.screen;
    EXPECT_TRUE(std::equal(r.Video(), r.Video() + Screen::kVideoSize, m.Video())) << c.what;
    EXPECT_EQ(m.WhereX(), r.WhereX()) << c.what;
    EXPECT_EQ(m.WhereY(), r.WhereY()) << c.what;
    EXPECT_EQ(m.TextAttr(), r.TextAttr()) << c.what;
    EXPECT_EQ(m.UnfinishedRow(), r.UnfinishedRow()) << c.what;
    EXPECT_EQ(m.LineStartRow(), r.LineStartRow()) << c.what;
    EXPECT_EQ(made.counter.tones, reference.counter.tones) << c.what;
    const std::string printed = made.Printed();
    EXPECT_EQ(printed, reference.Printed()) << c.what;
    EXPECT_NE(printed, "") << c.what;
  }
}

TEST(ScreenBufferTest, SaveAndRestoreAllCells) {
  Screen screen;
  screen.PutCell(1, 1, 'A', 0x1F);
  screen.PutCell(25, 80, 'Z', 0x4E);
  ScreenBuffer saved;
  SaveScreen(screen, &saved);
  EXPECT_EQ(saved[0], 'A');
  EXPECT_EQ(saved[1], 0x1F);
  EXPECT_EQ(saved[3998], 'Z');
  EXPECT_EQ(saved[3999], 0x4E);

  screen.ClrScr();
  CountingObserver observer;
  screen.AddObserver(&observer);
  RestoreScreen(screen, saved);
  screen.RemoveObserver(&observer);
  EXPECT_EQ(screen.CharAt(1, 1), 'A');
  EXPECT_EQ(screen.AttrAt(25, 80), 0x4E);
  EXPECT_GE(observer.changes, 1);
  ScreenBuffer again;
  SaveScreen(screen, &again);
  EXPECT_EQ(again, saved);
}

}  // namespace
}  // namespace orv
