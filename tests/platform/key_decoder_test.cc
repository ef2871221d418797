/*
 * Checks the decoder that turns raw terminal bytes into DOS-style key codes, and the scripted
 * keyboard that replays prepared keys. Feed appends finished keys to a list and holds back an
 * incomplete sequence, and Timeout releases what is held as plain keys. Extended keys come out as
 * two bytes, a 0 and then a code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace orv {
namespace {

using Keys = std::vector<uint8_t>;

// Timeout is never called here, so bytes still held as an incomplete sequence would be missing
// from the result.
Keys Decode(std::string_view bytes) {
  KeyDecoder d;
  Keys keys;
  d.Feed(bytes, &keys);
  return keys;
}

TEST(KeyDecoderTest, SequencesAndBytes) {
  // Different terminals send different sequences for one key, so several rows expect the same
  // result: ESC O P, ESC [11~ and ESC [[A all give 0, 59. Two strings are joined from parts
  // because a hex escape takes every hex digit that follows, and "\xFFa" would be read as one
  // escape.
  const struct {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"\x1B[A", {0, key::kUp}},
      {"\x1B[B", {0, key::kDown}},
      {"\x1B[C", {0, key::kRight}},
      {"\x1B[D", {0, key::kLeft}},
      {"\x1BOA", {0, key::kUp}},
      {"\x1BOD", {0, key::kLeft}},
      {"\x1B[H", {0, key::kHome}},
      {"\x1B[1~", {0, key::kHome}},
      {"\x1BOH", {0, key::kHome}},
      {"\x1B[7~", {0, key::kHome}},
      {"\x1B[F", {0, key::kEnd}},
      {"\x1B[4~", {0, key::kEnd}},
      {"\x1BOF", {0, key::kEnd}},
      {"\x1B[8~", {0, key::kEnd}},
      {"\x1B[5~", {0, key::kPgUp}},
      {"\x1B[6~", {0, key::kPgDn}},
      {"\x1B[2~", {0, key::kInsert}},
      {"\x1B[3~", {0, key::kDelete}},
      {"\x1BOP", {0, 59}},
      {"\x1BOS", {0, 62}},
      {"\x1B[11~", {0, 59}},
      {"\x1B[14~", {0, 62}},
      {"\x1B[[A", {0, 59}},
      {"\x7F", {key::kBackspace}},
      {"\x08", {key::kBackspace}},
      {"\r", {key::kEnter}},
      {"\n", {key::kEnter}},
      {"\t", {key::kTab}},
      {"\x19", {key::kCtrlY}},
      {"\x03", {3}},
      {"aZ ", {'a', 'Z', ' '}},
      {"\x1Bx", {key::kEsc, 'x'}},
      {"\x1B\x1B[A", {key::kEsc, 0, key::kUp}},
      {"\x1B[1;5A", {}},                   // unknown sequences are dropped
      {"\x1B[200~q", {'q'}},               //
      {"\xC3\xA9", {0x82}},                // é
      {"\xE2\x96\x91", {0xB0}},            // ░
      {"\xE2\x82\xAC!", {'!'}},            // € has no glyph
      {"\xE2\x86\x90", {}},                // ← must not become Esc
      {std::string("\xFF") + "a", {'a'}},  // broken UTF-8
      {std::string("\xC3") + "a", {'a'}},  //
  };
  for (const auto& c : cases) {
    // PrintToString escapes the control bytes, so a failure message does not send them raw to the
    // terminal.
    EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoderTest, SplitFeedingWaitsForTheRestOfASequence) {
  const std::string whole = "\x1B[6~\xC3\xA9\x1BOQ";
  // The string is 9 bytes long, so the cuts run from 1 to 8. A cut at 1 leaves a lone ESC at the
  // end of the first part, and a cut at 5 splits the two bytes of é. Neither may produce a key
  // early.
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    KeyDecoder d;
    Keys keys;
    d.Feed(whole.substr(0, cut), &keys);
    d.Feed(whole.substr(cut), &keys);
    EXPECT_EQ(keys, (Keys{0, key::kPgDn, 0x82, 0, 60})) << cut;
    EXPECT_FALSE(d.Pending());
  }
}

TEST(KeyDecoderTest, LoneEscIsTheEscKeyOnlyAfterTheTimeout) {
  KeyDecoder d;
  Keys keys;
  d.Feed("\x1B", &keys);
  // A single ESC could still be the start of an arrow key, so nothing is reported until time has
  // passed.
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.Pending());
  d.Timeout(&keys);
  EXPECT_EQ(keys, (Keys{key::kEsc}));
  EXPECT_FALSE(d.Pending());

  keys.clear();
  d.Feed("\x1B\x1B", &keys);
  d.Timeout(&keys);
  EXPECT_EQ(keys, (Keys{key::kEsc, key::kEsc}));

  keys.clear();
  d.Feed("\x1B[", &keys);  // a stalled sequence gives back what was typed
  d.Timeout(&keys);
  EXPECT_EQ(keys, (Keys{key::kEsc, '['}));
}

TEST(ScriptedKeyboardTest, KeysInOrderThenEscForever) {
  ScriptedKeyboard k;
  k.Type("ab");
  // This queues two bytes, the 0 and the code, so it takes two ReadKey calls to consume.
  k.Extended(key::kDown);
  k.Press(key::kEnter);
  EXPECT_TRUE(k.KeyPressed());
  Keys got;
  while (k.KeyPressed()) got.push_back(k.ReadKey());
  EXPECT_EQ(got, (Keys{'a', 'b', 0, key::kDown, key::kEnter}));
  // Reading past the end of the script returns Esc instead of waiting for input.
  EXPECT_EQ(k.ReadKey(), key::kEsc);
  EXPECT_EQ(k.Remaining(), 0u);
}

}  // namespace
}  // namespace orv
