// JAM control subfields shown as the lines a message reader shows.
#include "msgbase/jam_control_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/jam_layout.h"
#include "msgbase/jam_subfields.h"

namespace orv {
namespace {

// Packs the pairs in the given order into a raw subfield area. The writer keeps len at the bytes
// used, and only those are returned, without the zeroed rest of the buffer.
std::string Area(const std::vector<std::pair<uint16_t, std::string>>& subfields) {
  std::array<uint8_t, jam_sub::kAreaSize> area{};
  uint32_t len = 0;
  JamSubfieldWriter writer(area.data(), area.size(), &len);
  for (const auto& [id, text] : subfields) EXPECT_TRUE(writer.Add(id, text));
  return std::string(reinterpret_cast<const char*>(area.data()), len);
}

TEST(JamControlLines, KludgesBeforeTheTextSeenByAndPathAfter) {
  const JamControlLines lines = ControlLinesOf(Area({
      {jam_sub::kOrigAddress, "2:999/2"},
      {jam_sub::kSenderName, "Alice Sender"},
      {jam_sub::kMsgId, "2:999/2 2a4e4f00"},
      {jam_sub::kReplyId, "2:999/1 12345678"},
      {jam_sub::kPid, "SampleEd 1.0"},
      {jam_sub::kFtsKludge, "CHRS: IBMPC 2"},
      {jam_sub::kSeenBy2D, "999/1 2"},
      {jam_sub::kPath2D, "999/1"},
      {jam_sub::kFlags, "DIR IMM"},
      {jam_sub::kTzUtcInfo, "0100"},
      {jam_sub::kSubject, "Subject"},
      {jam_sub::kFtsKludge, "broken\rline"},
  }));
  // Address, sender name and subject give no line, and the CR inside the last kludge becomes a
  // space so that it cannot split the line. The literals are broken after \x01 where the next
  // letter is a hex digit, as in CHRS, since it would otherwise join the escape.
  EXPECT_EQ(lines.before,
            "\x01MSGID: 2:999/2 2a4e4f00\r"
            "\x01REPLY: 2:999/1 12345678\r"
            "\x01PID: SampleEd 1.0\r"
            "\x01"
            "CHRS: IBMPC 2\r"
            "\x01"
            "FLAGS DIR IMM\r"
            "\x01TZUTC: 0100\r"
            "\x01"
            "broken line\r");
  EXPECT_EQ(lines.after, "SEEN-BY: 999/1 2\r\x01PATH: 999/1\r");
}

TEST(JamControlLines, ADamagedSubfieldEndsTheWalk) {
  std::string area = Area({{jam_sub::kPid, "Orvane 1.00+"}, {jam_sub::kMsgId, "2:999/1 1"}});
  // The second subfield still claims 9 bytes but only 6 are left. It must be dropped whole, while
  // the line before it is kept.
  area.resize(area.size() - 3);  // the second subfield's data runs past the area
  const JamControlLines lines = ControlLinesOf(area);
  EXPECT_EQ(lines.before, "\x01PID: Orvane 1.00+\r");
  EXPECT_EQ(lines.after, "");
  EXPECT_EQ(ControlLinesOf("").before, "");
}

}  // namespace
}  // namespace orv
