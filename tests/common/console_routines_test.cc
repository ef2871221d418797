/*
 * Checks the colour writer and the saving of the whole screen. Written text may be held back
 * before it is drawn, so the main test runs scripts of steps on two consoles side by side: one
 * calls WriteColour, the other writes each run of one colour and draws it at once. After each
 * script the two must agree on cursor, attribute, row state, tones, printed text and video memory.
 * Smaller tests fix the colour classes and the layout of a saved screen.
 */
#include "common/console_routines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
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
  // A character without a class takes the colour in force: the blank in column 1 keeps the 14 set
  // above, the one in column 3 the 9 of the block before it.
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
  // The letter and digit ranges are tried at both ends and just outside. A class of -1 means no
  // colour of its own, so the writer keeps the current one.
  for (const Case& c : cases) EXPECT_EQ(ColourClass(c.byte), c.colour) << int(c.byte);
}

// The colour writer as a run of Write calls, one per change of colour with TextColor
// between them, each drawn into the cells at once (reading them writes what the screen
// holds back): what WriteColour must leave on the screen and on the plain console.
void WriteColourPieceByPiece(Screen& screen, std::string_view text) {
  // For "ab 1" the 'a' writes an empty run and sets 15, 'b' and the blank join its run, and '1'
  // writes "ab " before setting 11; the last run goes out after the loop. The start value -2 is no
  // colour, so the first character with a class sets its colour whatever was in force.
  int previous = -2;
  size_t run_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int colour = ColourClass(static_cast<uint8_t>(text[i]));
    if (colour < 0 || colour == previous) continue;
    screen.Write(text.substr(run_start, i - run_start));
    (void)screen.Video();
    screen.TextColor(static_cast<uint8_t>(colour));
    previous = colour;
    run_start = i;
  }
  screen.Write(text.substr(run_start));
  (void)screen.Video();
}

// One console operation: text pieces written with WriteColour one after the other (the
// reference writes them joined, piece by piece of colour), or another operation.
struct Step {
  std::vector<std::string> pieces;
  std::function<void(Screen&)> op = nullptr;
};

struct ToneCounter : ScreenObserver {
  void Tones(const Screen&) override { ++tones; }
  int tones = 0;
};

// A screen with a plain session on a pipe: what it shows and what it printed.
struct PlainConsole {
  PlainConsole() {
    EXPECT_EQ(pipe(fds), 0);
    // The process holds both ends, so a blocking read of an empty pipe would wait for ever instead
    // of reporting the end. Nothing is read until Printed, so the output of a script has to fit
    // into the pipe.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    session = AttachPlain(&screen, fds[1]);
    screen.AddObserver(&counter);
  }
  ~PlainConsole() {
    close(fds[0]);
    close(fds[1]);
  }
  std::string Printed() {
    // Finishing comes first, as the script with a line left open still expects that line, with a
    // line end, in the output.
    session->Finish();
    std::string out(65536, '\0');
    const ssize_t n = read(fds[0], out.data(), out.size());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
  }
  void Run(const Step& step, bool reference) {
    if (step.op) {
      step.op(screen);
      // Reading the cells draws held text at once. Only the reference does this; the other console
      // goes on to the next step with its text possibly still held, which is the situation under
      // test.
      if (reference) (void)screen.Video();
    } else if (reference) {
      std::string joined;
      for (const std::string& p : step.pieces) joined += p;
      WriteColourPieceByPiece(screen, joined);
    } else {
      for (const std::string& p : step.pieces) WriteColour(screen, p);
    }
  }

  Screen screen;
  int fds[2] = {-1, -1};
  std::unique_ptr<ConsoleSession> session;
  ToneCounter counter;
};

Step Op(std::function<void(Screen&)> op) { return {{}, std::move(op)}; }
// Seven rows of 79 columns, starting at screen row 16; the wrapping and scrolling scripts count on
// this size.
const Step kWin = Op([](Screen& s) {
  s.Window(1, 16, 79, 22);
  s.TextBackground(1);
});
const Step kEnd = Op([](Screen& s) { s.WriteLn(); });
const Step kEol = Op([](Screen& s) { s.ClrEol(); });
// Moves the cursor without clearing. With no kEol before the line end, the 28 characters for "Al"
// leave "me's account ..." standing from the 44 for "Alexander Longname".
const Step kHome = Op([](Screen& s) { s.GotoXY(1, s.WhereY()); });
Step Text(std::string text) {
  return Op([text](Screen& s) { s.Write(text); });
}
Step Checking(std::string name) { return {{" \xFE Checking ", std::move(name), "'s account ..."}}; }

TEST(WriteColourTest, LeavesTheScreenAndThePlainConsoleAsDrawingEachPieceAtOnce) {
  const std::string long_name(70, 'n');
  const struct Case {
    const char* what;
    std::vector<Step> steps;
    // This is what the rows hold when the line ends, not every character written. In the scrolling
    // script 558 A's and "b1." need eight rows of 79 in a window of seven, so the top row is lost
    // and 558 - 79 = 479 A's are printed.
    std::string printed;  // as the screen drawn at once printed it
  } cases[] = {
      {"checking lines, the last one ended",
       {kWin,
        kHome,
        Checking("Alexander Longname-Smith"),
        kEol,
        kHome,
        Checking("Al Li"),
        kEol,
        kEnd,
        {{" \xFA Done"}},
        kEnd},
       " \u25A0 Checking Al Li's account ...\n \u00B7 Done\n"},
      {"checking line left open at the end",
       {kWin, kHome, Checking("Bo"), kEol},
       " \u25A0 Checking Bo's account ...\n"},
      {"a shorter line over a longer one without a clear",
       {kWin, kHome, Checking("Alexander Longname"), kEol, kHome, Checking("Al"), kEnd},
       " \u25A0 Checking Al's account ...me's account ...\n"},
      {"a clear, then more text on the line",
       {kWin, Checking("Al"), kEol, {{" + more"}}, kEol, Text(" plain"), kEnd},
       " \u25A0 Checking Al's account ... + more plain\n"},
      {"the colour changed between two pieces",
       {kWin,
        {{"ab"}},
        Op([](Screen& s) { s.TextColor(12); }),
        {{"  cd"}},
        Text("  ef"),
        Op([](Screen& s) { s.TextBackground(3); }),
        kEol,
        kEnd},
       "ab  cd  ef\n"},
      {"lines on two rows held, then a third",
       {kWin, Checking("One"), kEol, Op([](Screen& s) { s.GotoXY(1, 5); }), Checking("Two"), kEol,
        Op([](Screen& s) { s.GotoXY(3, 2); }), Checking("Three"), kEol, kEnd},
       "   \u25A0 Checking Three's account ...\n"},
      {"a line cleared to the edge of a narrower window",
       {kWin, Checking("Wide"), kEol, Op([](Screen& s) { s.Window(1, 16, 60, 22); }),
        Checking("Narrow"), kEol, kEnd},
       " \u25A0 Checking Narrow's account ...\n"},
      {"direct cells, a saved and restored screen and a new window over held text",
       {kWin,
        Checking("Dee"),
        Op([](Screen& s) { s.PutCell(16, 20, 'X', 0x4E); }),
        {{"!"}},
        Op([](Screen& s) {
          // The buffer keeps cells only, so window and cursor are set again by hand. The line for
          // "Dee" fills columns 1 to 29 and "!" column 30; going to column 32 leaves one blank
          // before "abc".
          ScreenBuffer saved;
          SaveScreen(s, &saved);
          s.Window(1, 1, 80, 25);
          s.ClrScr();
          RestoreScreen(s, saved);
          s.Window(1, 16, 60, 22);
          s.GotoXY(32, 1);
        }),
        {{"abc"}},
        kEol,
        kEnd},
       " \u25A0 Checking Dee's aXcount ...! abc\n"},
      {"a text that reaches the window's edge wraps",
       {kWin, {{std::string(79, 'a')}}, {{"b"}}, kEnd},
       std::string(79, 'a') + "b\n"},
      {"a held text that a later write wraps",
       {kWin, {{std::string(70, 'w')}}, {{"0123456789"}}, kEnd},
       std::string(70, 'w') + "0123456789\n"},
      {"line ends, tones and backspaces inside the text",
       {kWin, {{" \xFA a1\r\nB2 \x07x\x08y", "\r\n\r\nend:"}}, kEnd},
       " \u00B7 a1\nB2 y\nend:\n"},
      {"control bytes, high bytes, 0x7F and 0xFF",
       {{{"\x1B[5m \x7F\xFF\x80\xFE\x01z9Z ", "~{[`@:/!"}}, kEnd},
       "\u2190[5m \u2302\u00A0\u00C7\u25A0\u263Az9Z ~{[`@:/!\n"},
      {"a control byte past the first eight",
       {{{"0123456789\x08"
          "abcdef"}},
        kEnd},
       "012345678abcdef\n"},
      {"high bytes and the glyphs just above the control bytes",
       {{{"\xFF\xFE\x80\x90\xA0\xB0\xC0\xD0\x0E\x0F\x1F"}}, kEnd},
       Cp437ToUtf8("\xFF\xFE\x80\x90\xA0\xB0\xC0\xD0\x0E\x0F\x1F") + "\n"},
      {"a line that fills the window's width and one that wraps",
       {kWin, {{std::string(79, 'a')}}, kEnd, {{"xY", long_name, long_name}}, kEnd},
       std::string(79, 'a') + "\nxY" + std::string(140, 'n') + "\n"},
      {"a line taller than the window scrolls its top away",
       {kWin, {{std::string(7 * 79 + 5, 'A') + "b1."}}, kEnd, {{"after"}}, kEnd},
       std::string(479, 'A') + "b1.\nafter\n"},
      {"blink and colour kept up to the first character of a class",
       {Op([](Screen& s) { s.TextColor(14 + 128); }),
        {{"   ", " \x01 A"}},
        kEnd,
        Op([](Screen& s) { s.ClrScr(); }),
        {{"\r\n"}}},
       "    \u263A A\n"},
      {"carriage return over a longer text",
       {{{"long text here", "\rshort"}}, kEnd, {{"tab\tand\ttext"}}, kEol},
       "shorttext here\ntab\u25CBand\u25CBtext\n"},
  };
  for (const Case& c : cases) {
    PlainConsole reference, made;
    for (const Step& step : c.steps) {
      reference.Run(step, true);
      made.Run(step, false);
    }
    const Screen &r = reference.screen, &m = made.screen;
    EXPECT_EQ(m.WhereX(), r.WhereX()) << c.what;
    EXPECT_EQ(m.WhereY(), r.WhereY()) << c.what;
    EXPECT_EQ(m.TextAttr(), r.TextAttr()) << c.what;
    EXPECT_EQ(m.UnfinishedRow(), r.UnfinishedRow()) << c.what;
    EXPECT_EQ(m.LineStartRow(), r.LineStartRow()) << c.what;
    EXPECT_EQ(made.counter.tones, reference.counter.tones) << c.what;
    // Printed finishes the session and empties the pipe, so it runs once for each console and
    // after the row state is compared. The cells come last, since reading them would draw held
    // text before the printing is checked.
    const std::string printed = made.Printed();
    EXPECT_EQ(printed, c.printed) << c.what;
    EXPECT_EQ(reference.Printed(), c.printed) << c.what;
    EXPECT_TRUE(std::equal(r.Video(), r.Video() + Screen::kVideoSize, m.Video())) << c.what;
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
  // Two bytes a cell, character then attribute, row by row: the last cell starts at (24 * 80 + 79)
  // * 2 = 3998.
  EXPECT_EQ(saved[3998], 'Z');
  EXPECT_EQ(saved[3999], 0x4E);

  screen.ClrScr();
  // Added after ClrScr, so a change counted here comes from RestoreScreen, and removed again
  // before it goes out of scope while the screen still exists.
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
