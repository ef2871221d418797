// Interoperation with real JAM software: jamdump shows what jamnntpd reads from an area
// (and --check what crashmaint makes of it). Areas written here must read there as
// written; the sample areas the peers made must read here as there, and take our
// messages after theirs without a change to theirs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "msgbase/jam_message_base.h"
#include "msgbase/net_address.h"
#include "tests/e2e/child_program.h"
#include "tests/msgbase/jam_test_area.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using jamtest::Ground;
using jamtest::Post;
using jamtest::PostLikeComposer;

const std::string kPeerHome = ORV_SOURCE_DIR "/../shared/peers/jam";

std::string PeersDir() {
  const char* env = getenv("PEERS_DIR");
  return env && *env ? env : ORV_SOURCE_DIR "/build/peers";
}

// Empty when the peers are installed, else what to do about it.
std::string MissingPeers() {
  if (!fs::exists(kPeerHome + "/jamdump")) return "no " + kPeerHome + "/jamdump";
  if (!fs::exists(PeersDir() + "/VERSIONS")) {
    return "JAM peers not installed in " + PeersDir() +
           "; install them (as root) with: " + kPeerHome + "/setup.sh " + PeersDir();
  }
  return {};
}

#define REQUIRE_PEERS()                                      \
  do {                                                       \
    std::string missing = MissingPeers();                    \
    if (!missing.empty()) {                                  \
      const char* req = getenv("ORV_REQUIRE_PEERS");         \
      if (req && std::string(req) == "1") FAIL() << missing; \
      GTEST_SKIP() << missing;                               \
    }                                                        \
  } while (0)

// Runs jamdump (no shell) in this process's environment and collects its output.
e2e::ProgramResult Jamdump(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"--peers", PeersDir()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  return e2e::RunProgram(kPeerHome + "/jamdump", argv, env, ".");
}

// The article blocks of a dump by number ("=== #n" up to the next block or summary).
std::map<int, std::string> Articles(const std::string& dump) {
  std::map<int, std::string> blocks;
  std::istringstream in(dump);
  std::string line;
  int current = -1;
  while (std::getline(in, line)) {
    if (line.rfind("=== #", 0) == 0) {
      current = std::stoi(line.substr(5));
      continue;
    }
    if (line.rfind("Summary:", 0) == 0) current = -1;
    if (current >= 0) blocks[current] += line + "\n";
  }
  return blocks;
}

// How jamdump prints a byte string.
std::string Escaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    char hex[8];
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c > 0x7E) {
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Two composer messages, the second public with CP437 names and text.
std::vector<Post> OurPosts() {
  Post second;
  second.to = "J\x94rg M\x81ller";
  second.subject = "Happy Birthday!";
  second.body = {
      "Gr\x81\xe1"
      "e, J\x94rg!",
      "    indented line"};
  second.is_private = false;
  second.date = "07-04-96";
  second.time = "09:05";
  return {Post{}, second};
}

// What jamnntpd shows of OurPosts(), message by message.
const char* const kOurArticles[] = {
    "From: Orvane <unknown>\n"
    "X-Comment-To: Test User\n"
    "Subject: Thanks For Uploading Files!\n"
    "Date: Tue, 22 Dec 2026 10:30:00 GMT\n"
    "X-JAM-From: Orvane\n"
    "X-JAM-To: Test User\n"
    "X-JAM-PID: Orvane 1.00+\n"
    "X-JAM-Attributes: Local Private TypeLocal\n"
    "Content-Type: text/plain; charset=us-ascii; format=flowed\n"
    "Content-Transfer-Encoding: 7bit\n"
    "Body: 4 lines\n"
    "| Hello Test User,\n"
    "| thank you for the uploads.\n"
    "|\n"
    "| --- Orvane v1.00\n",
    "From: Orvane <unknown>\n"
    "X-Comment-To: J\\x94rg M\\x81ller\n"
    "Subject: Happy Birthday!\n"
    "Date: Thu, 4 Jul 1996 09:05:00 GMT\n"
    "X-JAM-From: Orvane\n"
    "X-JAM-To: J\\x94rg M\\x81ller\n"
    "X-JAM-PID: Orvane 1.00+\n"
    "X-JAM-Attributes: Local TypeLocal\n"
    "Content-Type: text/plain; charset=unknown-8bit; format=flowed\n"
    "Content-Transfer-Encoding: 8bit\n"
    "Body: 4 lines\n"
    "| Gr\\x81\\xe1e, J\\x94rg!\n"
    "|     indented line\n"
    "|\n"
    "| --- Orvane v1.00\n",
};

TEST(JamPeer, OurAreaReadsAsWritten) {
  REQUIRE_PEERS();
  Ground g;
  auto base = g.OpenArea();
  for (const Post& p : OurPosts()) ASSERT_EQ(PostLikeComposer(*base, p), 0);
  ASSERT_EQ(base->Close().code(), 0);
  e2e::ProgramResult dump = Jamdump({g.Host("MSG/AREA")});
  ASSERT_EQ(dump.exit_code, 0) << dump.out;
  EXPECT_EQ(dump.out, std::string("List: high=2 low=1\nGroup: count=2 low=1 high=2\n=== #1\n") +
                          kOurArticles[0] + "=== #2\n" + kOurArticles[1] +
                          "Summary: 2 article numbers, 2 readable, 0 deleted, 0 unreadable\n");
  e2e::ProgramResult check = Jamdump({"--check", g.Host("MSG/AREA")});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_NE(check.out.find("CHECK: OK"), std::string::npos) << check.out;
}

// Deleting the first and a middle message: the peers see them deleted under their old
// numbers, the others unchanged, and crashmaint agrees with ActiveMsgs.
TEST(JamPeer, DeletedMessagesKeepTheirNumbers) {
  REQUIRE_PEERS();
  Ground g;
  auto base = g.OpenArea();
  for (int i = 0; i < 2; ++i) {
    for (const Post& p : OurPosts()) ASSERT_EQ(PostLikeComposer(*base, p), 0);
  }
  for (int n : {1, 3}) {
    base->SeekFirst(n);
    base->ReadHeader();
    ASSERT_EQ(base->DeleteMessage().code(), 0);
  }
  ASSERT_EQ(base->Close().code(), 0);
  e2e::ProgramResult dump = Jamdump({g.Host("MSG/AREA")});
  ASSERT_EQ(dump.exit_code, 0) << dump.out;
  std::map<int, std::string> got = Articles(dump.out);
  EXPECT_EQ(got[1], "Status: deleted\n");
  EXPECT_EQ(got[2], kOurArticles[1]);
  EXPECT_EQ(got[3], "Status: deleted\n");
  EXPECT_EQ(got[4], kOurArticles[1]);
  EXPECT_NE(dump.out.find("List: high=4 low=1\n"), std::string::npos) << dump.out;
  e2e::ProgramResult check = Jamdump({"--check", g.Host("MSG/AREA")});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_NE(check.out.find("ActiveMsgs in the base header, as crashmaint reads it: 2"),
            std::string::npos)
      << check.out;
}

// One article of a dump, taken apart.
struct DumpArticle {
  bool deleted = false;
  std::map<std::string, std::string> fields;  // first occurrence of each header
  std::vector<std::string> body;
};

DumpArticle ParseArticle(const std::string& block) {
  DumpArticle a;
  std::istringstream in(block);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Status: deleted", 0) == 0) a.deleted = true;
    if (line == "|" || line.rfind("| ", 0) == 0) {
      a.body.push_back(line.size() > 2 ? line.substr(2) : "");
    } else if (size_t colon = line.find(": "); colon != std::string::npos) {
      a.fields.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
  }
  return a;
}

// "Name <2:999/2>" into the name and the address text.
std::pair<std::string, std::string> NameAndAddress(const std::string& v) {
  size_t lt = v.rfind(" <");
  if (lt == std::string::npos || v.back() != '>') return {v, ""};
  return {v.substr(0, lt), v.substr(lt + 2, v.size() - lt - 3)};
}

// What jamnntpd makes of a stored line: trailing bytes below 0x21 go (except in the
// signature separator "-- "), and a stored ".." is shown as "." like a stored ".".
std::string AsShown(std::string line) {
  if (line == "-- ") return line;
  while (!line.empty() && static_cast<unsigned char>(line.back()) < 0x21) line.pop_back();
  if (line == "..") line = ".";
  return Escaped(line);
}

// "Tue, 22 Dec 2026 10:17:57 GMT" as the date and time texts of the read side.
std::pair<std::string, std::string> DateAndTime(const std::string& v) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char weekday[8] = {}, month_name[8] = {};
  int day = 0, year = 0, hour = 0, minute = 0, month = 0;
  sscanf(v.c_str(), "%3s, %d %3s %d %d:%d", weekday, &day, month_name, &year, &hour, &minute);
  for (int m = 0; m < 12; ++m) {
    if (std::string(month_name) == kMonths[m]) month = m + 1;
  }
  char date[32], time[32];
  snprintf(date, sizeof date, "%02d-%02d-%02d", month, day, year % 100);
  snprintf(time, sizeof time, "%2d:%02d", hour, minute);
  return {date, time};
}

void ExpectReadsAsDumped(JamMessageBase& base, int number, const DumpArticle& want) {
  SCOPED_TRACE("message " + std::to_string(number));
  base.SeekFirst(number);
  ASSERT_TRUE(base.SeekFound());
  base.ReadHeader();
  ASSERT_EQ(base.Error().code(), 0);
  ASSERT_EQ(base.IsDeleted(), want.deleted);
  if (want.deleted) return;
  auto [from, orig] = NameAndAddress(want.fields.at("X-JAM-From"));
  auto [to, dest] = NameAndAddress(want.fields.at("X-JAM-To"));
  EXPECT_EQ(Escaped(base.GetFrom()), from);
  EXPECT_EQ(base.GetTo().empty() ? "(none)" : Escaped(base.GetTo()), to);
  EXPECT_EQ(base.GetOrig() == NetAddress{} ? "" : AddressToText(base.GetOrig()), orig);
  EXPECT_EQ(base.GetDest() == NetAddress{} ? "" : AddressToText(base.GetDest()), dest);
  EXPECT_EQ(Escaped(base.GetSubject()), want.fields.at("Subject"));
  auto [date, time] = DateAndTime(want.fields.at("Date"));
  EXPECT_EQ(base.GetDate(), date);
  EXPECT_EQ(base.GetTime(), time);
  std::string attrs = " " + want.fields.at("X-JAM-Attributes") + " ";
  auto has = [&](const char* name) {
    return attrs.find(std::string(" ") + name + " ") != std::string::npos;
  };
  EXPECT_EQ(base.IsLocal(), has("Local"));
  EXPECT_EQ(base.IsPrivate(), has("Private"));
  EXPECT_EQ(base.IsSent(), has("Sent"));
  EXPECT_EQ(base.IsReceived(), has("Read"));
  EXPECT_EQ(base.IsCrash(), has("Crash"));
  std::vector<std::string> body;
  std::string line;
  base.StartText();
  while (!base.EndOfText()) {
    base.ReadWrapped(&line, 4000);
    body.push_back(AsShown(line));
  }
  EXPECT_EQ(body, want.body);
}

class JamPeerSample : public ::testing::TestWithParam<const char*> {};

// The sample read here as the peers read it; then our two messages appended after
// theirs: the peers show theirs unchanged and ours as written, and crashmaint agrees.
TEST_P(JamPeerSample, ReadsAsDumpedAndTakesOurMessages) {
  REQUIRE_PEERS();
  const std::string sample = kPeerHome + "/samples/" + GetParam();
  std::string stem;
  Ground g;
  for (const auto& e : fs::directory_iterator(sample)) {
    std::string name = e.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4, 2) == ".j") {
      stem = name.substr(0, name.size() - 4);
      fs::copy_file(e.path(), g.Host("MSG/" + name));
      fs::permissions(g.Host("MSG/" + name), fs::perms::owner_read | fs::perms::owner_write);
    }
  }
  ASSERT_FALSE(stem.empty());
  const std::string original = fixture::ReadHostFile(sample + "/dump.txt");
  std::map<int, std::string> theirs = Articles(original);
  ASSERT_FALSE(theirs.empty());

  auto base = g.OpenArea(false, "C:\\MSG\\" + stem);
  ASSERT_NE(base, nullptr);
  for (const auto& [number, block] : theirs)
    ExpectReadsAsDumped(*base, number, ParseArticle(block));
  const int32_t first_new = base->GetHighMsgNumber() + 1;
  for (const Post& p : OurPosts()) ASSERT_EQ(PostLikeComposer(*base, p), 0);
  ASSERT_EQ(base->Close().code(), 0);

  e2e::ProgramResult dump = Jamdump({g.Host("MSG/" + stem)});
  ASSERT_EQ(dump.exit_code, 0) << dump.out;
  std::map<int, std::string> after = Articles(dump.out);
  for (const auto& [number, block] : theirs) EXPECT_EQ(after[number], block) << number;
  EXPECT_EQ(after[first_new], kOurArticles[0]);
  EXPECT_EQ(after[first_new + 1], kOurArticles[1]);
  EXPECT_EQ(after.size(), theirs.size() + 2);
  e2e::ProgramResult check = Jamdump({"--check", g.Host("MSG/" + stem)});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_NE(check.out.find("CHECK: OK"), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Samples, JamPeerSample,
                         ::testing::Values("echo-tossed", "netmail-tossed", "local-posted",
                                           "netmail-posted", "aged-maint", "aged-packed"),
                         [](const auto& param_info) {
                           std::string n = param_info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
}  // namespace orv
