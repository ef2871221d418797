// orvmsg as a mail reader and a tool for scripts, run for real: read shows netmail
// addresses as jamnntpd shows them, every attribute, reply links and the text past the
// 64 records readers show; list pads by characters; the filters and the all-boards view;
// and --json, whose every field of the demo bases is parsed and compared with the bytes
// of the stored headers and texts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "msgbase/hudson_records.h"
#include "msgbase/jam_layout.h"
#include "msgbase/message_base.h"
#include "platform/coding.h"
#include "platform/screen.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/held_lock.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/test_platform.h"

namespace orv::e2e {
namespace {

namespace fs = std::filesystem;

// Runs orvmsg as a child process on bases made for each test and checks its text, JSON, errors and
// exit codes. Messages get into the bases through MessageBase in this process, through a run of
// orvane, or as copied files; an area opened here is closed before orvmsg reads it. For --json,
// JsonLines parses one value per output line, and the round-trip test sets those values against
// numbers and strings cut straight from the base files. The fixture supplies the installation, the
// drive mapping and the way to start orvmsg.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A JSON value, parsed strictly enough to show that the output is JSON. Strings are
// kept as CP437 bytes: characters below 0x7F as themselves, the rest through CP437.
struct Json {
  // kNull is the default, so a value never filled in and a JSON null look the same.
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  // Holds the digits without their sign, which is kept in `negative`.
  uint64_t number = 0;
  bool negative = false;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;
  // A name that is absent gives one shared null value instead of adding an entry, so lookups can
  // be chained on a const object. Such a value reads as 0 and "", which is why the field counts in
  // the round-trip test matter.
  const Json& operator[](const std::string& name) const {
    static const Json none;
    auto it = fields.find(name);
    return it == fields.end() ? none : it->second;
  }
};

class JsonParser {
 public:
  explicit JsonParser(const std::string& s) : s_(s) {}
  // The value must be followed by nothing but blanks up to the end: "{} x" is refused although
  // "{}" alone is valid.
  bool Parse(Json* out) { return Value(out) && (Skip(), at_ == s_.size()); }

 private:
  // Only spaces and line feeds count as blanks here; a tab or carriage return between tokens makes
  // the parse fail.
  void Skip() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n')) ++at_;
  }
  // Blanks before the character are consumed even when the character does not match, which is
  // harmless between tokens.
  bool Eat(char c) {
    Skip();
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  // Does not look at what follows the word. From "trueX" it takes "true" and leaves the X for the
  // caller to refuse.
  bool Word(const char* w) {
    const std::string word(w);
    if (s_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }
  // One UTF-8 character from `at_`.
  bool Utf8(char32_t* c) {
    // Needs at_ to be inside the text, which the loop in String has checked.
    const auto b = static_cast<uint8_t>(s_[at_]);
    // The leading bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte or an
    // invalid first byte gives 0 and is refused, as is a sequence cut off by the end of the text.
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || at_ + n > s_.size()) return false;
    *c = n == 1 ? b : b & (0x7F >> n);
    // Each further byte must look like 10xxxxxx and adds six bits. For C3 A9 the first byte leaves
    // 3, and 3 << 6 with 0x29 gives 0xE9, the letter é.
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<uint8_t>(s_[at_ + k]) & 0xC0) != 0x80) return false;
      *c = (*c << 6) | (s_[at_ + k] & 0x3F);
    }
    at_ += n;
    return true;
  }
  // Appends to `out` one CP437 byte for each character, so the size of the result can be compared
  // with byte lengths in the base files.
  bool String(std::string* out) {
    if (!Eat('"')) return false;
    while (at_ < s_.size() && s_[at_] != '"') {
      char32_t c = 0;
      if (s_[at_] == '\\') {
        if (++at_ >= s_.size()) return false;
        const char e = s_[at_++];
        // The escapes made of one letter; the four-digit form is handled separately below, and
        // other letters are refused.
        const std::map<char, char> simple = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'n', '\n'},
                                             {'r', '\r'}, {'t', '\t'},  {'b', '\b'}, {'f', '\f'}};
        if (e == 'u') {
          // substr would quietly return fewer than four characters near the end, so the length is
          // checked first.
          if (at_ + 4 > s_.size()) return false;
          c = static_cast<char32_t>(std::stoul(s_.substr(at_, 4), nullptr, 16));
          at_ += 4;
        } else if (simple.count(e)) {
          c = static_cast<uint8_t>(simple.at(e));
        } else {
          return false;
        }
      } else if (static_cast<uint8_t>(s_[at_]) < 0x20 || !Utf8(&c)) {
        // JSON allows characters below 0x20 in a string only in escaped form; broken UTF-8 ends
        // the parse in the same way.
        return false;
      }
      // U+00E9 becomes the CP437 byte 0x82, while an escaped control character such as U+0001
      // keeps its own value.
      const uint8_t byte = c < 0x7F ? static_cast<uint8_t>(c) : UnicodeToCp437(c);
      // A zero from the conversion is taken to mean that CP437 has no such character. The test on
      // `c` lets a real U+0000 through, since that one is never converted.
      if (c >= 0x7F && byte == 0) return false;
      out->push_back(static_cast<char>(byte));
    }
    // Fails when the loop stopped at the end of the text and not at the closing quote.
    return Eat('"');
  }
  // Chooses by the first character after blanks and calls itself for members and items. On failure
  // `v` may be partly filled, so the caller has to look at the result.
  bool Value(Json* v) {
    Skip();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '{') {
      v->kind = Json::kObject;
      ++at_;
      // The empty object is taken here because the loop below demands a member each time, which
      // also makes a comma before the closing brace an error.
      if (Eat('}')) return true;
      do {
        std::string name;
        Json item;
        if (!String(&name) || !Eat(':') || !Value(&item)) return false;
        // When a name occurs twice, the later value replaces the earlier one.
        v->fields[name] = item;
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      v->kind = Json::kArray;
      ++at_;
      if (Eat(']')) return true;
      do {
        // The item is parsed in its place in the vector. The pointer stays valid because the
        // nested call adds only to the item's own containers.
        v->items.emplace_back();
        if (!Value(&v->items.back())) return false;
      } while (Eat(','));
      return Eat(']');
    }
    // The comma operator sets the kind first and then returns what String reports.
    if (c == '"') return v->kind = Json::kString, String(&v->text);
    if (Word("true")) return v->kind = Json::kBool, v->boolean = true;
    // `boolean` is false already; the true returned here means that the parse succeeded.
    if (Word("false")) return v->kind = Json::kBool, true;
    if (Word("null")) return true;
    // Whatever is left must be an integer. For "1.5" the digits stop at the point, and the caller
    // fails on the rest.
    v->kind = Json::kNumber;
    if (s_[at_] == '-') v->negative = true, ++at_;
    const size_t start = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
      v->number = v->number * 10 + static_cast<uint64_t>(s_[at_++] - '0');
    }
    // At least one digit is required, so a lone "-" or an unknown word is refused here.
    return at_ > start;
  }
  // A reference and not a copy: the text must outlive the parser, as it does in JsonLines, where
  // the parser lives for one expression.
  const std::string& s_;
  size_t at_ = 0;
};

std::vector<Json> JsonLines(const std::string& out) {
  std::vector<Json> all;
  for (const std::string& line : SplitLines(out)) {
    Json v;
    EXPECT_TRUE(JsonParser(line).Parse(&v)) << line;
    // Added even after a failed parse, so that entry i still belongs to output line i.
    all.push_back(v);
  }
  return all;
}

class OrvmsgReadTest : public ::testing::Test {
 protected:
  std::vector<std::string> Env() const {
    // Maps drive C to the installation's directory, so that the DOS paths in the arguments lead to
    // files there.
    return {"ORVN_DRIVES=C=" + inst_.root() + "/c", "PATH=/usr/bin:/bin"};
  }
  ProgramResult Orvmsg(const std::vector<std::string>& args) const {
    return RunProgram(std::string(ORV_BUILD_DIR) + "/orvmsg", args, Env(), inst_.Host("BBS"));
  }
  // The sample's JAM area made and the run's messages posted into it.
  void UseJam() {
    ConfigRecord config = inst_.Config();
    config.SetUseJamBase(1);
    config.SetMsgBasePath("C:\\RA\\JAM\\AUTO");
    inst_.SetConfig(config);
    // The directory has to exist before the area can be created in it.
    fixture::MakeHostDirs(inst_.Host("RA/JAM"));
    ASSERT_EQ(Orvmsg({"create", "JC:\\RA\\JAM\\AUTO"}).exit_code, 0);
  }
  // Must stay above platform_, whose initialiser uses inst_.root(): members are initialised in the
  // order of their declaration.
  Installation inst_;
  std::unique_ptr<Platform> platform_ =
      fixture::PosixPlatformOn(fixture::SampleDrives(inst_.root()));
};

// Each message of the peers' netmail area (jamnntpd posted one, crashmail tossed two)
// shows the names and addresses and the attributes jamnntpd shows.
TEST_F(OrvmsgReadTest, NetmailShowsTheAddressesThePeersShow) {
  const std::string data = std::string(ORV_SOURCE_DIR) + "/tests/msgbase/data/netmail-posted/";
  fixture::MakeHostDirs(inst_.Host("NET"));
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) {
    // The files get lower-case names but are read as NETMAIL below, so the test also relies on
    // names being matched without regard to case.
    inst_.Write(std::string("NET/netmail") + ext, fixture::ReadHostFile(data + "netmail" + ext));
  }
  // "=== #n" blocks of the dump: X-JAM-From, X-JAM-To and X-JAM-Attributes.
  std::map<std::string, std::map<std::string, std::string>> dumped;
  std::string number;
  for (const std::string& line : SplitLines(fixture::ReadHostFile(data + "dump.txt"))) {
    // Lines belong to the last "=== #n" line seen, so the dump has to be read in order.
    if (line.rfind("=== #", 0) == 0) number = line.substr(5);
    for (const char* key : {"X-JAM-From: ", "X-JAM-To: ", "X-JAM-Attributes: "}) {
      if (line.rfind(key, 0) == 0) dumped[number][key] = line.substr(std::string(key).size());
    }
  }
  ASSERT_EQ(dumped.size(), 3u);
  for (auto& [n, fields] : dumped) {
    ProgramResult r = Orvmsg({"read", "JC:\\NET\\NETMAIL", n});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // "Name <2:999/1>" as "Name, 2:999/1".
    for (auto [key, shown] : {std::pair{"X-JAM-From: ", "From: "}, {"X-JAM-To: ", "To:   "}}) {
      std::string want = fields[key];
      // The dump's value must contain " <"; replace throws when find returns npos, and the test
      // then fails.
      want.replace(want.find(" <"), 2, ", ");
      want.pop_back();
      // The line feed ties the match to the end of the line, so an address with something appended
      // does not pass.
      EXPECT_TRUE(Has(r.out, shown + want + "\n")) << n << ": " << want << "\n" << r.out;
    }
    EXPECT_TRUE(Has(r.out, "Attr: " + fields["X-JAM-Attributes: "] + "\n")) << r.out;
  }
}

// A Hudson netmail from a point with a crash flag and reply links: the addresses with
// the points of the FMPT and TOPT lines, every attribute, the links. A text that goes on
// past the 64 records readers show is said to.
TEST_F(OrvmsgReadTest, HudsonNetmailAndALongText) {
  {
    std::unique_ptr<MessageBase> base;
    ASSERT_TRUE(OpenArea(*platform_, &base, "H002C:\\RA\\MSGBASE\\").ok());
    base->StartMessage();
    base->SetMailType(2);
    // Zone, net, node and point: this one is shown as 2:999/2.5, and the destination with point 0
    // as 2:999/1, without a point.
    base->SetOrig({2, 999, 2, 5});
    base->SetDest({2, 999, 1, 0});
    base->WriteLine("Hello from a point.");
    base->SetFrom("Carol Point");
    base->SetTo("Test Sysop");
    base->SetSubject("Netmail");
    base->SetDate("12-22-26");
    base->SetTime("10:17");
    base->SetCrash(true);
    base->SetPrivate(true);
    base->SetReplyTo(7);
    base->SetNextReply(9);
    ASSERT_TRUE(base->WriteMessage().ok());
    base->StartMessage();
    // 64 * 255 / 10 is 1632 pieces of ten characters, 16320 in all, which fills 64 records of 255
    // characters exactly.
    for (int i = 0; i < 64 * 255 / 10; ++i) base->WriteText("long text ");
    base->SetSubject("Long");
    ASSERT_TRUE(base->WriteMessage().ok());
    // The area is closed before orvmsg opens it and before the files are edited by hand below.
    ASSERT_TRUE(CloseArea(&base).ok());
  }
  ProgramResult r = Orvmsg({"read", "H002C:\\RA\\MSGBASE\\", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Msg:  1 on board 2   Date: 12-22-2026 10:17")) << r.out;
  EXPECT_TRUE(Has(r.out, "Attr: Netmail Private Crash\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "From: Carol Point, 2:999/2.5\nTo:   Test Sysop, 2:999/1\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Link: reply to 7, reply 9\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "records that readers show")) << r.out;

  // The long message's header made to name 8 records more, as a peer's may.
  std::string hdr = inst_.Read("RA/MSGBASE/MSGHDR.BBS");
  // The long message was posted last, so its header is the last one in the file.
  const size_t at = hdr.size() - hudson::kHeaderSize + hudson::kNumBlocksOffset;
  ASSERT_EQ(DecodeFixed16(reinterpret_cast<const uint8_t*>(hdr.data()) + at), 64);
  // 72 is the 64 records written plus the 8 appended to the text file below; both changes are
  // needed for the header to name records that exist.
  EncodeFixed16(reinterpret_cast<uint8_t*>(hdr.data()) + at, 72);
  inst_.Write("RA/MSGBASE/MSGHDR.BBS", hdr);
  std::string more(8 * hudson::kTextRecordSize, 'x');
  // The first byte of a text record is its length, here 255, so each added record is full.
  for (size_t i = 0; i < more.size(); i += hudson::kTextRecordSize) more[i] = '\xFF';
  inst_.Write("RA/MSGBASE/MSGTXT.BBS", inst_.Read("RA/MSGBASE/MSGTXT.BBS") + more);
  r = Orvmsg({"read", "H002C:\\RA\\MSGBASE\\", "2"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out,
                  "\n[The text goes on past the 64 records that readers show: 8 more of "
                  "72 records not shown]\n"))
      << r.out.substr(r.out.size() - 200);
}

// Columns of list are padded by characters, so that names with CP437 letters line up.
TEST_F(OrvmsgReadTest, ListPadsByCharacters) {
  std::unique_ptr<MessageBase> base;
  ASSERT_TRUE(OpenArea(*platform_, &base, Installation::SampleArea()).ok());
  // Both names have 11 characters, but the first takes 13 bytes in UTF-8. Padding by bytes would
  // move its subject two columns to the left.
  for (const char* from : {"Ren\x82 M\x81ller", "Rene Muller"}) {
    base->StartMessage();
    base->WriteLine("x");
    base->SetFrom(from);
    base->SetTo("Sysop");
    base->SetSubject("Same column");
    ASSERT_TRUE(base->WriteMessage().ok());
  }
  ASSERT_TRUE(CloseArea(&base).ok());
  ProgramResult r = Orvmsg({"list", Installation::SampleArea()});
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  auto column = [](const std::string& line) {
    const std::string before = line.substr(0, line.find("Same column"));
    size_t chars = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so C3 A9 counts once.
    for (char c : before) chars += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return chars;
  };
  EXPECT_TRUE(Has(lines[0], "Ren\xC3\xA9 M\xC3\xBCller")) << lines[0];
  EXPECT_EQ(column(lines[0]), column(lines[1])) << r.out;
}

// The filters pick by sender, recipient, subject (any case) and day; --board all shows
// every board of the base with its number, and read takes the same filters.
TEST_F(OrvmsgReadTest, FiltersAndEveryBoard) {
  struct Post {
    const char* area;
    const char* from;
    const char* to;
    const char* subject;
    const char* date;
  };
  const Post posts[] = {
      {"H001C:\\RA\\MSGBASE\\", "Alice", "Bob", "Old news", "07-17-96"},
      {"H001C:\\RA\\MSGBASE\\", "Bob", "Alice", "Re: Old news", "07-18-96"},
      {"H003C:\\RA\\MSGBASE\\", "Carol", "Alice", "Other board", "07-19-96"},
  };
  for (const Post& p : posts) {
    // Each message opens its own area, because the board number is part of the area's name; all
    // three land in the same base files.
    std::unique_ptr<MessageBase> base;
    ASSERT_TRUE(OpenArea(*platform_, &base, p.area).ok());
    base->StartMessage();
    base->WriteLine("x");
    base->SetFrom(p.from);
    base->SetTo(p.to);
    base->SetSubject(p.subject);
    base->SetDate(p.date);
    ASSERT_TRUE(base->WriteMessage().ok());
    ASSERT_TRUE(CloseArea(&base).ok());
  }
  const std::string board1 = "H001C:\\RA\\MSGBASE\\";
  // The expected subjects are in output order. "--since 1996-07-18" includes that day, so the
  // message of 07-18-96 stays and the one of the 17th goes. "--board 3" takes precedence over the
  // board in H001, and "--board all" adds Carol's message to those sent to Alice.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> subjects;
  } cases[] = {
      {{"list", board1}, {"Old news", "Re: Old news"}},
      {{"list", "--from", "BOB", board1}, {"Re: Old news"}},
      {{"list", "--to=alice", board1}, {"Re: Old news"}},
      {{"list", "--subject", "re:", board1}, {"Re: Old news"}},
      {{"list", "--since", "1996-07-18", board1}, {"Re: Old news"}},
      {{"list", "--board", "all", board1}, {"Old news", "Re: Old news", "Other board"}},
      {{"list", "--board", "3", board1}, {"Other board"}},
      {{"list", "--board", "all", "--to", "alice", board1}, {"Re: Old news", "Other board"}},
      {{"read", "--board", "all", "--since", "1996-07-19", board1}, {"Other board"}},
  };
  for (const auto& c : cases) {
    ProgramResult r = Orvmsg(c.args);
    EXPECT_EQ(r.exit_code, 0) << c.args[2] << r.err;
    std::vector<std::string> subjects;
    for (const std::string& line : SplitLines(r.out)) {
      for (const char* s : {"Old news", "Re: Old news", "Other board"}) {
        // "Old news" is also part of "Re: Old news". The two spaces in front tell them apart in a
        // list, since only one space stands before it in the reply; for read the whole line has to
        // match.
        if (c.args[0] == "list" ? line.find(std::string("  ") + s + "  [") != std::string::npos
                                : line == std::string("Subj: ") + s) {
          subjects.push_back(s);
        }
      }
    }
    EXPECT_EQ(subjects, c.subjects) << c.args[1] << " " << c.args[2] << "\n" << r.out;
  }
  EXPECT_TRUE(Has(Orvmsg({"list", "--board", "all", board1}).out, "  3      3  07-19-1996"));
  // Numbers run through the whole base and not per board: the third message posted is the first on
  // board 3, yet it is read as number 3.
  EXPECT_TRUE(Has(Orvmsg({"read", "--board", "all", board1, "3"}).out, "Subj: Other board\n"));
  const struct {
    std::vector<std::string> args;
    const char* says;
  } wrong[] = {
      {{"list", "--since", "18-07-1996", board1}, "--since 18-07-1996 is no day (YYYY-MM-DD)"},
      {{"list", "--board", "201", board1}, "--board 201 is no board"},
      {{"list", "--board", "all", "JC:\\RA\\JAM\\AUTO"},
       "JC:\\RA\\JAM\\AUTO: --board is for a Hudson base; a JAM area has no boards"},
      {{"list", "--from"}, "--from needs a value"},
      {{"check", "--json", board1}, "check takes no option --json"},
      {{"lsit", board1}, "unknown command lsit"},
  };
  for (const auto& w : wrong) {
    ProgramResult r = Orvmsg(w.args);
    // Wrong usage exits with 2. Only the start of the error text is compared, so more may follow
    // the message.
    EXPECT_EQ(r.exit_code, 2) << w.says;
    EXPECT_EQ(r.err.rfind(std::string("orvmsg: ") + w.says, 0), 0u) << r.err;
  }
  ProgramResult version = Orvmsg({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "orvmsg 1.00\n");
}

// Hudson header fields by name: offset and the width of a number (0: a text of that
// capacity at the offset).
struct HudsonField {
  const char* name;
  uint32_t offset;
  int width;
  uint32_t capacity;
};
// The names are the JSON keys and must match them exactly. A text has a length byte at its offset
// and its characters after it: WhoTo at 42 with 35 characters ends at 77, and WhoFrom begins at
// 78.
const HudsonField kHudsonFields[] = {
    {"MsgNum", 0, 2, 0},    {"PrevReply", 2, 2, 0},  {"NextReply", 4, 2, 0},
    {"TimesRead", 6, 2, 0}, {"StartBlock", 8, 2, 0}, {"NumBlocks", 10, 2, 0},
    {"DestNet", 12, 2, 0},  {"DestNode", 14, 2, 0},  {"OrigNet", 16, 2, 0},
    {"OrigNode", 18, 2, 0}, {"DestZone", 20, 1, 0},  {"OrigZone", 21, 1, 0},
    {"Cost", 22, 2, 0},     {"MsgAttr", 24, 1, 0},   {"NetAttr", 25, 1, 0},
    {"Board", 26, 1, 0},    {"PostTime", 27, 0, 5},  {"PostDate", 33, 0, 8},
    {"WhoTo", 42, 0, 35},   {"WhoFrom", 78, 0, 35},  {"Subject", 114, 0, 72},
};
// The order is the order in the stored header, as each name's offset is computed from its
// position: TxtOffset is entry 13 and lies 52 bytes after SubfieldLen. Do not sort or regroup this
// list.
const char* const kJamFields[] = {
    "SubfieldLen", "TimesRead",   "MsgIdCRC",     "ReplyCRC",      "ReplyTo",       "Reply1st",
    "ReplyNext",   "DateWritten", "DateReceived", "DateProcessed", "MessageNumber", "Attribute",
    "Attribute2",  "TxtOffset",   "TxtLen",       "PasswordCRC",   "Cost"};

// Any width other than 1 or 2 is read as four bytes. There is no range check, so the caller must
// keep the whole number inside `bytes`.
uint32_t Number(const std::string& bytes, size_t at, int width) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  return width == 1 ? p[0] : width == 2 ? DecodeFixed16(p) : DecodeFixed32(p);
}

// Every field of every message of the demo's Hudson base and of its JAM area, as
// --json gives it, is what the files hold, byte for byte.
TEST_F(OrvmsgReadTest, JsonRoundTripsEveryFieldOfTheDemoBases) {
  // This run puts the messages into the Hudson base; without it there would be nothing to compare.
  ASSERT_EQ(inst_.Orvane({}, {"ORVN=C:\\BBS"}).exit_code, 0);
  ProgramResult r =
      Orvmsg({"list", "--json", "--deleted", "--board", "all", "H001C:\\RA\\MSGBASE\\"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string hdr = inst_.Read("RA/MSGBASE/MSGHDR.BBS");
  const std::string txt = inst_.Read("RA/MSGBASE/MSGTXT.BBS");
  const std::vector<Json> hudson = JsonLines(r.out);
  // --deleted and all boards together make the list cover every stored header, so JSON line i can
  // be compared with header i.
  ASSERT_EQ(hudson.size(), hdr.size() / hudson::kHeaderSize);
  for (size_t i = 0; i < hudson.size(); ++i) {
    const Json& m = hudson[i];
    const std::string h = hdr.substr(i * hudson::kHeaderSize, hudson::kHeaderSize);
    EXPECT_EQ(m["number"].number, Number(h, 0, 2));
    // The lookups below read a missing field as 0 or "", so the count is what shows a field left
    // out or added.
    EXPECT_EQ(m["header"].fields.size(), std::size(kHudsonFields));
    for (const HudsonField& f : kHudsonFields) {
      const Json& got = m["header"][f.name];
      if (f.width > 0) {
        EXPECT_EQ(got.number, Number(h, f.offset, f.width)) << f.name;
      } else {
        // The stored length byte may exceed the field, so it is held to the capacity. The cast
        // keeps a byte above 127 from turning negative.
        const size_t length = std::min<size_t>(uint8_t(h[f.offset]), f.capacity);
        EXPECT_EQ(got.text, h.substr(f.offset + 1, length)) << f.name;
      }
    }
    std::string text;
    const uint32_t start = Number(h, 8, 2), blocks = Number(h, 10, 2);
    // The text is put together from at most 64 records, even when the header names more.
    for (uint32_t b = start; b < start + std::min<uint32_t>(blocks, 64); ++b) {
      const size_t at = size_t{b} * hudson::kTextRecordSize;
      // Only as many characters as the length byte says belong to the text; the rest of the record
      // is left out.
      text += txt.substr(at + 1, uint8_t(txt[at]));
    }
    EXPECT_EQ(m["text"].text, text) << i;
  }
  ASSERT_GT(hudson.size(), 0u);
  EXPECT_EQ(hudson[0]["control"].items.size(), 1u);
  EXPECT_EQ(hudson[0]["control"].items[0].text, "PID: Orvane 1.00+");

  UseJam();
  // The configuration now names the JAM area, so this second run posts its messages there.
  ASSERT_EQ(inst_.Orvane({}, {"ORVN=C:\\BBS"}).exit_code, 0);
  r = Orvmsg({"list", "--json", "--deleted", "JC:\\RA\\JAM\\AUTO"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string jhr = inst_.Read("RA/JAM/AUTO.JHR");
  const std::string jdx = inst_.Read("RA/JAM/AUTO.JDX");
  const std::string jdt = inst_.Read("RA/JAM/AUTO.JDT");
  const std::vector<Json> jam = JsonLines(r.out);
  ASSERT_EQ(jam.size(), jdx.size() / jam_idx::kSize);
  ASSERT_GT(jam.size(), 0u);
  for (size_t i = 0; i < jam.size(); ++i) {
    const Json& m = jam[i];
    // JAM headers are followed by subfields of varying size, so a header's place cannot be
    // computed from i and is taken from its index record.
    const uint32_t at = Number(jdx, i * jam_idx::kSize + jam_idx::kHdrOffsetOffset, 4);
    const std::string h = jhr.substr(at, jam_hdr::kSize);
    EXPECT_EQ(m["header"]["Signature"].text, h.substr(0, 4));
    EXPECT_EQ(m["header"]["Revision"].number, Number(h, jam_hdr::kRevisionOffset, 2));
    EXPECT_EQ(m["header"]["ReservedWord"].number, Number(h, jam_hdr::kReservedWordOffset, 2));
    for (size_t f = 0; f < std::size(kJamFields); ++f) {
      EXPECT_EQ(m["header"][kJamFields[f]].number,
                Number(h, jam_hdr::kSubfieldLenOffset + 4 * f, 4))
          << kJamFields[f];
    }
    // The 3 are Signature, Revision and ReservedWord, which are checked one by one above and are
    // not in kJamFields.
    EXPECT_EQ(m["header"].fields.size(), std::size(kJamFields) + 3);
    // The subfields, put back together, are the stored ones.
    std::string subfields;
    for (const Json& s : m["subfields"].items) {
      std::string head(jam_sub::kHeadSize, '\0');
      auto* p = reinterpret_cast<uint8_t*>(head.data());
      EncodeFixed16(p, static_cast<uint16_t>(s["LoID"].number));
      EncodeFixed16(p + 2, static_cast<uint16_t>(s["HiID"].number));
      // The length is taken from the parsed data, one byte for each character. A character lost or
      // added in the JSON changes both this number and the bytes after it.
      EncodeFixed32(p + 4, static_cast<uint32_t>(s["data"].text.size()));
      subfields += head + s["data"].text;
    }
    EXPECT_EQ(subfields,
              jhr.substr(at + jam_hdr::kSize, Number(h, jam_hdr::kSubfieldLenOffset, 4)));
    // The header gives the offset and length of the text in the JDT file.
    EXPECT_EQ(m["text"].text, jdt.substr(Number(h, jam_hdr::kTxtOffsetOffset, 4),
                                         Number(h, jam_hdr::kTxtLenOffset, 4)));
  }
  EXPECT_EQ(jam[0]["control"].items[0].text, "PID: Orvane 1.00+");
}

// A base that cannot be opened is named with the file and the problem in words.
TEST_F(OrvmsgReadTest, ErrorsNameTheFileAndTheProblem) {
  UseJam();
  ASSERT_EQ(Orvmsg({"create", "H001C:\\RA\\MSGBASE\\"}).exit_code, 0);
  // One file is taken from each base after both are complete, so each error below has a single
  // cause.
  inst_.Remove("RA/JAM/AUTO.JDT");
  inst_.Remove("RA/MSGBASE/MSGIDX.BBS");
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"list", "JC:\\RA\\JAM\\AUTO"}, "orvmsg: C:\\RA\\JAM\\AUTO.JDT: file not found (open)\n"},
      {{"read", "H001C:\\RA\\MSGBASE\\", "1"},
       "orvmsg: H001C:\\RA\\MSGBASE\\: the base files are incomplete or their sizes disagree "
       "(orvmsg check names what)\n"},
      {{"list", "JC:\\RA\\JAM\\NONE"},
       "orvmsg: JC:\\RA\\JAM\\NONE: no such area (C:\\RA\\JAM\\NONE.JHR not found)\n"},
  };
  for (const auto& c : cases) {
    ProgramResult r = Orvmsg(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args[1];
    // The whole error output is compared, so each failure must print its one message and nothing
    // else.
    EXPECT_EQ(r.err, c.says);
  }
  ProgramResult check = Orvmsg({"check", "JC:\\RA\\JAM\\AUTO"});
  // check exits with 1 for damage it found, while list and read exit with 2 when they cannot open
  // the area.
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_TRUE(Has(check.out, "C:\\RA\\JAM\\AUTO.JDT: missing; the texts are lost\n")) << check.out;
  check = Orvmsg({"check", "H001C:\\RA\\MSGBASE\\"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_TRUE(Has(check.out, "MSGIDX.BBS: missing\n")) << check.out;
  EXPECT_TRUE(Has(check.out, "H001C:\\RA\\MSGBASE\\: damaged; orvmsg repair mends it\n"))
      << check.out;
  ProgramResult repair = Orvmsg({"repair", "H001C:\\RA\\MSGBASE\\"});
  EXPECT_EQ(repair.exit_code, 0) << repair.out;
  // The base was created without messages, so the index made anew is empty.
  EXPECT_TRUE(Has(repair.out, "C:\\RA\\MSGBASE\\MSGIDX.BBS: made, 0 bytes\n")) << repair.out;
  EXPECT_EQ(Orvmsg({"check", "H001C:\\RA\\MSGBASE\\"}).exit_code, 0);
}

// orvmsg locks names who holds a base's lock: the process of a POSIX record lock from
// the host's lock table, the process of an open-file-description lock (the kind ORVANE
// and dosemu2 take) from the open files it holds it through.
TEST_F(OrvmsgReadTest, LocksNamesTheHolder) {
  UseJam();
  ASSERT_EQ(Orvmsg({"create", "H001C:\\RA\\MSGBASE\\"}).exit_code, 0);
  // The locks are taken by this test process, so its own number is expected. The name is left open
  // after "test_e2e"; a test program whose name starts otherwise would fail here.
  const std::string self = "held by process " + std::to_string(getpid()) + " (test_e2e";
  // The range text follows the length: two bytes from 406 read "bytes 406 to 407", while a single
  // byte reads "byte 0".
  const struct {
    const char* area;
    const char* file;
    off_t offset, length;
    const char* range;
  } cases[] = {
      {"H001C:\\RA\\MSGBASE\\", "RA/MSGBASE/MSGINFO.BBS", 406, 2,
       "C:\\RA\\MSGBASE\\MSGINFO.BBS, bytes 406 to 407: "},
      {"JC:\\RA\\JAM\\AUTO", "RA/JAM/AUTO.JHR", 0, 1, "C:\\RA\\JAM\\AUTO.JHR, byte 0: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    ProgramResult r = Orvmsg({"locks", c.area});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.range) + "the base lock is free\n");
    {
      // The block ends this lock before the POSIX lock is tried. Locks of the two kinds conflict
      // even inside one process, so fcntl would otherwise fail.
      HeldLock held(inst_.Host(c.file), c.offset, c.length);
      ASSERT_TRUE(held.held());
      r = Orvmsg({"locks", c.area});
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_TRUE(Has(r.out, std::string(c.range) + "the base lock is held\n  an "
                                                    "open-file-description write lock on "))
          << r.out;
      EXPECT_TRUE(Has(r.out, self)) << r.out;
    }
    // A POSIX record lock, as a DOS emulator with file sharing on may take, on one byte.
    const int fd = open(inst_.Host(c.file).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = c.offset;
    // One byte is enough to count as holding the base lock, even where that lock covers two bytes.
    fl.l_len = 1;
    // F_SETLK does not wait: a conflicting lock fails the test at once instead of hanging it.
    ASSERT_EQ(fcntl(fd, F_SETLK, &fl), 0);
    r = Orvmsg({"locks", c.area});
    // Closing the descriptor drops the POSIX lock, so this has to come after the run of orvmsg
    // that is meant to see it.
    close(fd);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(
        Has(r.out, "  a POSIX record write lock on byte " + std::to_string(c.offset) + ", " + self))
        << r.out;
  }
  ProgramResult missing = Orvmsg({"locks", "JC:\\RA\\JAM\\NONE"});
  // 2 stands for an area that does not exist, apart from 1 for a lock that is held and 0 for a
  // free one.
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_TRUE(Has(missing.err, "no such area (C:\\RA\\JAM\\NONE.JHR not found)")) << missing.err;
}

}  // namespace
}  // namespace orv::e2e
