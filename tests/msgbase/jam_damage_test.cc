// Byte surgery on areas this system wrote: every damaged length, offset or signature is
// reported as a status, with what is still readable, and nothing reads outside a buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "msgbase/jam_message_base.h"
#include "platform/coding.h"
#include "tests/msgbase/jam_test_area.h"

namespace orv {
namespace {

using jamtest::Ground;
using jamtest::Post;
using jamtest::PostLikeComposer;
using jamtest::ReadAllText;

constexpr size_t kFirstHeader = 1024;

void Set32(std::string* bytes, size_t off, uint32_t v) {
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes->data()) + off, v);
}

// An area with two composer messages (76 + 86 header bytes each).
void WriteTwo(Ground& g) {
  auto base = g.OpenArea();
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
  Post second;
  second.subject = "Second";
  ASSERT_EQ(PostLikeComposer(*base, second), 0);
}

void Patch(Ground& g, const char* file, const std::function<void(std::string*)>& change) {
  std::string bytes = g.Bytes(std::string("MSG/") + file);
  change(&bytes);
  g.Put(std::string("MSG/") + file, bytes);
}

TEST(JamDamage, ShortOrForeignBaseHeaderFailsOpen) {
  Ground g;
  WriteTwo(g);
  const std::string good = g.Bytes("MSG/AREA.JHR");
  for (size_t len = 0; len < 1024; len += (len < 8 ? 1 : 97)) {
    g.Put("MSG/AREA.JHR", good.substr(0, len));
    JamMessageBase base(*g.platform);
    base.SetPath("C:\\MSG\\AREA");
    EXPECT_EQ(base.Open().code(), dos::kReadPastEnd) << len;
  }
  for (size_t at = 0; at < 4; ++at) {
    std::string bad = good;
    bad[at] ^= 0x20;
    g.Put("MSG/AREA.JHR", bad);
    JamMessageBase base(*g.platform);
    base.SetPath("C:\\MSG\\AREA");
    EXPECT_EQ(base.Open().code(), kJamBadSignature) << at;
  }
}

// One damaged field of the first message: its status, and the second message still
// reads whole.
TEST(JamDamage, DamagedMessageReportedOthersRead) {
  struct Case {
    const char* what;
    const char* file;
    size_t offset;
    uint32_t value;
    uint16_t status;
  } cases[] = {
      {"HdrOffset past the .JHR", "AREA.JDX", 4, 0x00FFFFFF, dos::kReadPastEnd},
      {"HdrOffset 10 bytes before the end", "AREA.JDX", 4, 1024 + 2 * (76 + 86) - 10,
       dos::kReadPastEnd},
      {"HdrOffset inside the base header", "AREA.JDX", 4, 8, kJamBadSignature},
      {"SubfieldLen past the .JHR", "AREA.JHR", kFirstHeader + 8, 0xFFFFFF00, dos::kReadPastEnd},
      {"SubfieldLen cuts a subfield", "AREA.JHR", kFirstHeader + 8, 30, dos::kReadPastEnd},
      {"DatLen past SubfieldLen", "AREA.JHR", kFirstHeader + 76 + 4, 0x7FFFFFFF, dos::kReadPastEnd},
      {"message signature", "AREA.JHR", kFirstHeader, 0x004D414B, kJamBadSignature},
  };
  for (const Case& c : cases) {
    Ground g;
    WriteTwo(g);
    Patch(g, c.file, [&](std::string* b) { Set32(b, c.offset, c.value); });
    auto base = g.OpenArea(false);
    ASSERT_NE(base, nullptr) << c.what;
    base->SeekFirst(1);
    base->ReadHeader();
    EXPECT_EQ(base->Error().code(), c.status) << c.what;
    base->SeekNext();
    base->ReadHeader();
    EXPECT_EQ(base->Error().code(), 0) << c.what;
    EXPECT_EQ(base->GetSubject(), "Second") << c.what;
    EXPECT_EQ(ReadAllText(*base),
              "Hello Test User,\rthank you for the uploads.\r\r--- Orvane v1.00\r")
        << c.what;
  }
}

TEST(JamDamage, SubfieldsBeforeTheDamageAreKept) {
  Ground g;
  WriteTwo(g);
  // Subfields 7, 3, 2, 6: the receiver's DatLen runs past SubfieldLen.
  Patch(g, "AREA.JHR", [](std::string* b) { Set32(b, kFirstHeader + 76 + 20 + 4, 500); });
  auto base = g.OpenArea(false);
  base->SeekFirst(1);
  base->ReadHeader();
  EXPECT_EQ(base->Error().code(), dos::kReadPastEnd);
  EXPECT_EQ(base->GetTo(), "");
  EXPECT_EQ(base->GetSubject(), "");
}

TEST(JamDamage, TextPastTheFileReadsWhatExists) {
  struct Case {
    size_t field;  // offset in the first header
    uint32_t value;
    std::string text;
  } cases[] = {
      {64, 0x10000000,
       "Hello Test User,\rthank you for the uploads.\r\r--- Orvane v1.00\r"
       "Hello Test User,\rthank you for the uploads.\r\r--- Orvane v1.00\r"},
      {60, 0x7FFFFF00, ""},
  };
  for (const Case& c : cases) {
    Ground g;
    WriteTwo(g);
    Patch(g, "AREA.JHR", [&](std::string* b) { Set32(b, kFirstHeader + c.field, c.value); });
    auto base = g.OpenArea(false);
    base->SeekFirst(1);
    base->ReadHeader();
    EXPECT_EQ(base->Error().code(), 0);
    EXPECT_EQ(ReadAllText(*base), c.text);
    EXPECT_EQ(base->Error().code(), dos::kReadPastEnd);
  }
}

// The .JHR cut at every length past the base header: each message either reads whole
// or reports 100.
TEST(JamDamage, TruncatedHeaderFileAtEveryLength) {
  Ground g;
  WriteTwo(g);
  const std::string good = g.Bytes("MSG/AREA.JHR");
  for (size_t len = 1024; len <= good.size(); ++len) {
    g.Put("MSG/AREA.JHR", good.substr(0, len));
    auto base = g.OpenArea(false);
    ASSERT_NE(base, nullptr);
    for (int n = 1; n <= 2; ++n) {
      base->SeekFirst(n);
      base->ReadHeader();
      uint16_t want = len >= (n == 1 ? 1024 + 76 + 86 : good.size()) ? 0 : dos::kReadPastEnd;
      ASSERT_EQ(base->Error().code(), want) << len << " message " << n;
    }
  }
}

// An index slot emptied by a packer (both fields 0xFFFFFFFF) is a deleted message.
TEST(JamDamage, EmptyIndexSlotReadsAsDeleted) {
  Ground g;
  WriteTwo(g);
  Patch(g, "AREA.JDX", [](std::string* b) {
    Set32(b, 0, 0xFFFFFFFF);
    Set32(b, 4, 0xFFFFFFFF);
  });
  auto base = g.OpenArea(false);
  base->SeekFirst(1);
  base->ReadHeader();
  EXPECT_EQ(base->Error().code(), 0);
  EXPECT_TRUE(base->IsDeleted());
  EXPECT_EQ(base->DeleteMessage().code(), kJamNoMessage);
  EXPECT_EQ(base->RewriteHeader().code(), kJamNoMessage);
}

// A partial record at the end of the .JDX counts for nothing; the next index record
// is written over it, in line with the others.
TEST(JamDamage, PartialIndexRecordIsOverwritten) {
  Ground g;
  WriteTwo(g);
  Patch(g, "AREA.JDX", [](std::string* b) { b->append("\x01\x02\x03", 3); });
  auto base = g.OpenArea(false);
  EXPECT_EQ(base->GetHighMsgNumber(), 2);
  ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
  EXPECT_EQ(g.Bytes("MSG/AREA.JDX").size(), 24u);
  base->SeekFirst(3);
  base->ReadHeader();
  EXPECT_EQ(base->Error().code(), 0);
  EXPECT_EQ(base->GetTo(), "Test User");
}

TEST(JamDamage, ForeignBaseHeaderAfterOpenRefusesTheWrite) {
  Ground g;
  WriteTwo(g);
  auto base = g.OpenArea(false);
  Patch(g, "AREA.JHR", [](std::string* b) { (*b)[0] = 'X'; });
  std::string before = g.Bytes("MSG/AREA.JHR");
  EXPECT_EQ(PostLikeComposer(*base, Post{}), dos::kAccessDenied);
  EXPECT_EQ(base->Error().code(), kJamBadSignature);
  EXPECT_EQ(g.Bytes("MSG/AREA.JHR"), before);
  std::unique_ptr<File> other;
  ASSERT_TRUE(g.platform->Open("C:\\MSG\\AREA.JHR", OpenMode::kReadWrite, &other).ok());
  EXPECT_TRUE(other->Lock(0, 1).ok());
}

}  // namespace
}  // namespace orv
