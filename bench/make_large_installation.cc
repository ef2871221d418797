// Makes a large BBS installation for the benchmarks: many users, long node logs with a
// realistic mix of calls and a chosen number of events, a carrier offender file, and a
// Hudson base and a JAM area already holding messages.
//
//   make_large_installation DIR [--users N] [--nodes N] [--lines N] [--events N]
//       [--offenders N] [--hudson N] [--jam N] [--birthdays N] [--upgrades N] [--area hudson|jam]
//
// Layout as the sample installation's: DIR/c is drive C, the home directory C:\BBS,
// RemoteAccess in C:\RA (USERS.BBS and the Hudson base in C:\RA\MSGBASE, node n's log in
// C:\RA\NODEn\RAn.LOG), the JAM area C:\RA\JAM\LOCAL. Besides the installation it writes
//   DIR/env     the variables of a run (ORVN_DRIVES, ORVN, ORVN_CLOCK), one a line;
//   DIR/inputs  the host paths of the files a maintenance run reads, one a line.
// Every run with the same parameters makes the same bytes.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/no_flush_platform.h"
#include "common/config_record.h"
#include "common/data_records.h"
#include "common/text_routines.h"
#include "msgbase/jam_message_base.h"
#include "msgbase/message_base.h"
#include "platform/coding.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/temp_dir.h"

namespace {

using orv::fixture::NodeLogBuilder;
using orv::fixture::User;

struct Options {
  std::string dir;
  unsigned users = 100000;
  unsigned nodes = 8;
  unsigned lines = 250000;  // per node log
  unsigned events = 300;    // over all logs
  unsigned offenders = 1000;
  unsigned hudson = 10000;
  unsigned jam = 10000;
  int birthdays = -1;  // users with their birthday today; -1: users / 365
  unsigned upgrades = 100;
  bool jam_area = false;
};

// The day of the runs (ORVN_CLOCK) and its log date.
constexpr char kClock[] = "1996-07-18 09:07:03";
constexpr int kMonth = 7, kDay = 18;
constexpr char kLogDate[] = "18 Jul";
constexpr char kSysOp[] = "Gerrit Vandenberg";

const char* const kFirst[] = {
    "John", "Mary",   "Peter", "Anna",   "Kees",  "Els",    "Jan",   "Ria",     "Henk",  "Truus",
    "Piet", "Ingrid", "Mark",  "Linda",  "Frank", "Sandra", "Bart",  "Monique", "Erik",  "Petra",
    "Rob",  "Karin",  "Dirk",  "Wendy",  "Hans",  "Nicole", "Ton",   "Esther",  "Gert",  "Marloes",
    "Paul", "Sylvia", "Rene",  "Judith", "Wim",   "Carla",  "Joost", "Marieke", "Arjan", "Femke"};
const char* const kSyllables[] = {"van",  "der",   "berg", "man",  "hof",  "stra", "ink",
                                  "bos",  "kamp",  "veld", "dijk", "jans", "sen",  "hout",
                                  "wijk", "brink", "smit", "meer", "laan", "vos"};

// A unique surname per number: its syllables in base 20, capitalised.
std::string Surname(unsigned k) {
  std::string s;
  do {
    s += kSyllables[k % 20];
    k /= 20;
  } while (k > 0);
  s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::string UserName(unsigned k) {
  return std::string(kFirst[k % 40]) + " " + Surname(k / 40 * 7 + k % 7);
}

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

bool Number(const char* text, unsigned* out) {
  char* end = nullptr;
  unsigned long v = std::strtoul(text, &end, 10);
  if (end == text || *end != 0) return false;
  *out = static_cast<unsigned>(v);
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_large_installation DIR [--users N] [--nodes N] [--lines N] "
               "[--events N] [--offenders N] [--hudson N] [--jam N] [--birthdays N] "
               "[--upgrades N] [--area hudson|jam]\n");
  return 2;
}

class Maker {
 public:
  explicit Maker(const Options& o) : o_(o), c_(o.dir + "/c"), rng_(1996) {}

  int Make() {
    orv::fixture::MakeHostDirs(c_ + "/RA/TXT");
    WriteHome();
    WriteUsers();
    MakeOffenders();
    WriteLogs();
    if (!WriteBases()) return 1;
    WriteLists();
    return 0;
  }

 private:
  unsigned Random(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(rng_() % n); }

  void Input(const std::string& rel) { inputs_.push_back(c_ + "/" + rel); }

  void Write(const std::string& rel, const std::string& bytes, bool input = true) {
    orv::fixture::WriteHostFile(c_ + "/" + rel, bytes);
    if (input) Input(rel);
  }

  void WriteHome() {
    orv::ConfigRecord c = orv::ConfigRecord::Defaults("C:\\BBS");
    c.SetSysOpName(kSysOp);
    c.SetBbsName("The Orvane Benchmark BBS");
    c.SetSenderName(kSysOp);
    c.SetRaPath("C:\\RA\\");
    c.SetSystemLogPath("C:\\RA\\NODE*N\\RA*N.LOG");
    c.SetMsgBasePath(o_.jam_area ? "C:\\RA\\JAM\\LOCAL" : "C:\\RA\\MSGBASE");
    c.SetUseJamBase(o_.jam_area ? 1 : 0);
    c.SetBirthdayBulletin("C:\\RA\\TXT\\BDAY!.ANS");
    c.SetHangupBulletin("C:\\RA\\TXT\\TOPHANG.ANS");
    c.SetBackupDir("C:\\BACKUP\\");
    c.SetEnableBackups(0);
    c.SetBirthdayList(1);
    c.SetNewUserSecurity(10);
    c.SetSystemNodes(static_cast<uint16_t>(o_.nodes));
    c.SetHangupLimit(3);
    c.SetHangupSecurity(5);
    std::string cfg(reinterpret_cast<const char*>(c.bytes().data()), c.bytes().size());
    Write("BBS/ORVANE.CFG", cfg);

    std::vector<orv::UpgradeRule> uploads(orv::kUpgradeTableRecords);
    std::vector<orv::UpgradeRule> posts(orv::kUpgradeTableRecords);
    uploads[0] = orv::UpgradeRule(100, 10, 20);
    uploads[1] = orv::UpgradeRule(200, 20, 30);
    posts[0] = orv::UpgradeRule(50, 10, 15);
    orv::fixture::WriteRules(c_ + "/BBS/ORVANE.U-L", uploads);
    orv::fixture::WriteRules(c_ + "/BBS/ORVANE.MSG", posts);
    Input("BBS/ORVANE.U-L");
    Input("BBS/ORVANE.MSG");
    std::vector<std::string> twits(orv::kTwitListRecords);
    for (unsigned i = 0; i < 5 && i < o_.users; ++i) twits[i * 4] = UserName(Random(o_.users));
    orv::fixture::WriteTwits(c_ + "/BBS/TWITLIST.DAT", twits);
    Input("BBS/TWITLIST.DAT");
    Write("BBS/EXEMPT.DAT", kSysOp + std::string("\r\nCo-SysOp\r\n"));
    for (const auto& [rel, content] : orv::fixture::SampleMessageTemplates()) Write(rel, content);
    for (const auto& [rel, content] : orv::fixture::SampleBulletinTemplates()) {
      if (rel.find("BDAY.TXT") != std::string::npos ||
          rel.find("TOPHANG.TXT") != std::string::npos) {
        Write(rel, content);
      }
    }
    orv::fixture::WriteRaConfig(c_ + "/RA/CONFIG.RA", "C:\\RA\\MSGBASE", "c:\\ra\\txt\\",
                                "The Orvane Benchmark BBS", kSysOp, 10);
    Input("RA/CONFIG.RA");
  }

  // Users as they stand after earlier runs: nobody qualifies for an upgrade except the
  // chosen few who crossed a limit since; a share of deleted records (level 0); the
  // newest registrations last.
  void WriteUsers() {
    const unsigned birthdays =
        o_.birthdays >= 0 ? static_cast<unsigned>(o_.birthdays) : o_.users / 365;
    std::string path = c_ + "/RA/MSGBASE/USERS.BBS";
    orv::fixture::MakeHostDirs(c_ + "/RA/MSGBASE");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::perror(path.c_str()), std::exit(1);
    for (unsigned k = 0; k < o_.users; ++k) {
      User u;
      u.name = k == 0 ? std::string(kSysOp) : UserName(k);
      const unsigned r = Random(100);
      u.level = k == 0   ? 255
                : r < 5  ? 0
                : r < 60 ? 10
                : r < 80 ? 20
                : r < 90 ? 15
                         : 30 + r % 5 * 10;
      u.uploads_k = static_cast<int32_t>(u.level == 10   ? Random(100)
                                         : u.level == 20 ? Random(200)
                                                         : Random(5000));
      u.posts = static_cast<uint16_t>(u.level == 10 ? Random(50) : Random(2000));
      int month = 1 + static_cast<int>(Random(12)), day = 1 + static_cast<int>(Random(28));
      if (month == kMonth && (day == kDay || day == kDay + 1)) day = kDay + 2;
      u.birth_date = TwoDigits(month) + "-" + TwoDigits(day) + "-" +
                     TwoDigits(40 + static_cast<int>(Random(50)));
      u.language = static_cast<uint8_t>(Random(10) == 0 ? 2 : 1);
      if (Random(4) == 0) u.comment = "Member since 199" + std::to_string(Random(6));
      names_.push_back(u.name);
      levels_.push_back(u.level);
      people_.push_back(u);
    }
    // The chosen upgrades and birthdays, on users spread over the file.
    for (unsigned i = 0; i < o_.upgrades && o_.users > 1; ++i) {
      User& u = people_[1 + Random(o_.users - 1)];
      u.level = 10;
      levels_[&u - people_.data()] = 10;
      u.uploads_k = static_cast<int32_t>(i % 2 == 0 ? 100 + Random(500) : Random(100));
      u.posts = static_cast<uint16_t>(i % 2 == 0 ? Random(50) : 50 + Random(100));
    }
    for (unsigned i = 0; i < birthdays && o_.users > 1; ++i) {
      User& u = people_[1 + Random(o_.users - 1)];
      u.birth_date = TwoDigits(kMonth) + "-" + TwoDigits(kDay) + "-" +
                     TwoDigits(40 + static_cast<int>(Random(50)));
    }
    for (unsigned k = 0; k < o_.users; ++k) {
      orv::UserRecord rec = orv::fixture::MakeUser(people_[k], k);
      std::fwrite(rec.bytes().data(), 1, rec.bytes().size(), f);
    }
    std::fclose(f);
    people_.clear();
    people_.shrink_to_fit();
    Input("RA/MSGBASE/USERS.BBS");
  }

  // A caller for an ordinary call: any active user.
  const std::string& Caller() {
    for (;;) {
      unsigned k = Random(o_.users);
      if (levels_[k] != 0) return names_[k];
    }
  }

  void OrdinaryCall(NodeLogBuilder& log, unsigned* lines) {
    static const char* const kActions[] = {
        "Entered message area 3",  "Reading messages",          "Entered file area 2",
        "Downloading DOOM2.ZIP",   "Uploaded NEWFILE.ZIP, 93k", "Paging the SysOp",
        "Entered message area 12", "Posted message #4711",      "Viewing bulletin 4",
        "Time limit: 45 minutes",  "Entered door LORD",         "Returned from door",
        "Security level 20",       "Changed colour settings",   "Logged off"};
    log.Call(Caller(), 14400u * (1 + Random(2)));
    const unsigned n = 3 + Random(10);
    for (unsigned i = 0; i < n; ++i) log.Line(kActions[Random(15)]);
    log.End();
    *lines += n + 2;
  }

  // One event: a run of password failures (mostly ending in the limit), a carrier drop
  // (of an offender on file or not), or a new user (registered, or gone again).
  void EventCall(NodeLogBuilder& log, unsigned* lines) {
    const unsigned kind = Random(10);
    if (kind < 3) {
      log.Call(Caller(), 28800);
      const unsigned tries = 1 + Random(3);
      for (unsigned i = 0; i < tries; ++i)
        log.PasswordFailure("guess" + std::to_string(Random(1000)));
      if (Random(3) != 0)
        log.Exceeded();
      else
        log.Line("Password accepted");
      log.End();
      *lines += tries + 3;
    } else if (kind < 7) {
      const std::string& name =
          !offenders_.empty() && Random(2) == 0 ? offenders_[Random(offenders_.size())] : Caller();
      log.Call(name, 14400).Line("Reading messages").LostCarrier().End();
      *lines += 4;
    } else {
      // New users registered last, at the end of USERS.BBS; one in five is not there.
      std::string name = Random(5) == 0
                             ? "Vanished User " + std::to_string(Random(100000))
                             : names_[o_.users - 1 - Random(o_.users < 500 ? o_.users : 500)];
      log.Call(name, 33600).Line("New user application").NewUser().Line("Security level 10").End();
      *lines += 5;
    }
  }

  void WriteLogs() {
    for (unsigned node = 1; node <= o_.nodes; ++node) {
      // Events of this node, at random places in its log.
      const unsigned share = o_.events / o_.nodes + (node <= o_.events % o_.nodes ? 1 : 0);
      std::vector<unsigned> at;
      for (unsigned i = 0; i < share; ++i) at.push_back(Random(o_.lines));
      std::sort(at.begin(), at.end());
      NodeLogBuilder log(kLogDate);
      unsigned lines = 0;
      size_t next = 0;
      while (lines < o_.lines) {
        if (next < at.size() && at[next] <= lines) {
          EventCall(log, &lines);
          ++next;
        } else if (Random(20) == 0) {
          log.Raw("* " + std::string(kLogDate) + " 03:00:00 FD   Connect 14400/ARQ/V42bis");
          log.Raw("* " + std::string(kLogDate) + " 03:00:09 FD   Session with 2:280/1 done");
          lines += 2;
        } else {
          OrdinaryCall(log, &lines);
        }
      }
      while (next++ < at.size()) EventCall(log, &lines);
      const std::string n = std::to_string(node);
      Write("RA/NODE" + n + "/RA" + n + ".LOG", log.Text());
    }
  }

  bool Compose(orv::MessageBase& base, unsigned n) {
    base.StartMessage();
    base.WriteKludge("\x01PID: Orvane 1.00+");
    base.WriteLine("Hello " + names_[n % names_.size()] + ",");
    base.WriteLine("thank you for your uploads to The Orvane Benchmark BBS.");
    base.WriteLine("");
    base.WriteLine("--- Orvane v1.00");
    base.SetFrom(kSysOp);
    base.SetTo(names_[n % names_.size()]);
    base.SetSubject("Thanks For Uploading Files!");
    base.SetPrivate(true);
    base.SetDate("07-17-96");
    base.SetTime("09:05");
    base.SetLocal(true);
    base.SetUnsent(true);
    return base.WriteMessage().ok();
  }

  bool WriteBases() {
    orv::fixture::MakeHostDirs(c_ + "/RA/JAM");
    orv::PlatformOptions options = orv::PlatformOptionsFromEnvironment();
    options.drives = "C=" + c_;
    std::unique_ptr<orv::Platform> real = orv::NewPosixPlatform(options);
    orv::fixture::TestPlatform platform(real.get());
    orv::bench::SkipFlushes(&platform);
    std::unique_ptr<orv::MessageBase> hudson;
    if (!orv::OpenArea(platform, &hudson, "H001C:\\RA\\MSGBASE\\").ok()) {
      std::fprintf(stderr, "make_large_installation: cannot create the Hudson base\n");
      return false;
    }
    for (unsigned n = 0; n < o_.hudson; ++n) {
      if (!Compose(*hudson, n)) return std::fprintf(stderr, "Hudson store %u failed\n", n), false;
    }
    (void)orv::CloseArea(&hudson);
    orv::JamMessageBase jam(platform);
    jam.SetPath("C:\\RA\\JAM\\LOCAL");
    if (!jam.Create(0, 0).ok() || !jam.Open().ok()) {
      std::fprintf(stderr, "make_large_installation: cannot create the JAM area\n");
      return false;
    }
    for (unsigned n = 0; n < o_.jam; ++n) {
      if (!Compose(jam, n)) return std::fprintf(stderr, "JAM store %u failed\n", n), false;
    }
    (void)jam.Close();
    // The base the run posts to is read by it (counters, sizes, the lock byte's file).
    if (o_.jam_area) {
      for (const char* ext : {"JHR", "JDT", "JDX", "JLR"})
        Input(std::string("RA/JAM/LOCAL.") + ext);
    } else {
      for (const char* name :
           {"MSGINFO.BBS", "MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}) {
        Input(std::string("RA/MSGBASE/") + name);
      }
    }
    return true;
  }

  // HANGMGR.DAT as an earlier run left it (sorted by Total), with the drops counted
  // since then raising some totals.
  void MakeOffenders() {
    for (unsigned i = 0; i < o_.offenders; ++i) {
      const unsigned k = 1 + Random(o_.users > 1 ? o_.users - 1 : 1);
      offender_list_.push_back(
          {names_[k % names_.size()], static_cast<uint8_t>(Random(3)),
           static_cast<uint16_t>(1 + (o_.offenders - i) * 40 / (o_.offenders + 1))});
    }
    for (unsigned i = 0; i < o_.offenders / 30; ++i) {
      offender_list_[Random(o_.offenders)].total += static_cast<uint16_t>(1 + Random(3));
    }
    for (const auto& o : offender_list_) offenders_.push_back(o.name);
  }

  // HANGMGR.DAT, and NEWUSER.DAT with the names welcomed before.
  void WriteLists() {
    orv::fixture::WriteOffenders(c_ + "/BBS/HANGMGR.DAT", offender_list_);
    Input("BBS/HANGMGR.DAT");
    // Everybody but the newest 500 users was welcomed by an earlier run.
    std::string welcomed;
    for (unsigned k = 1; k + 500 < o_.users; ++k) {
      uint8_t entry[4];
      orv::EncodeFixed32(entry, orv::TextCrc32(orv::UpperCaseText(names_[k])));
      welcomed.append(reinterpret_cast<const char*>(entry), 4);
    }
    Write("BBS/NEWUSER.DAT", welcomed);
    std::string inputs;
    for (const std::string& p : inputs_) inputs += p + "\n";
    orv::fixture::WriteHostFile(o_.dir + "/inputs", inputs);
    orv::fixture::WriteHostFile(
        o_.dir + "/env",
        "ORVN_DRIVES=C=" + c_ + "\nORVN=C:\\BBS\\\nORVN_CLOCK=" + std::string(kClock) + "\n");
  }

  const Options& o_;
  std::string c_;
  std::mt19937 rng_;
  std::vector<std::string> names_;
  std::vector<uint16_t> levels_;
  std::vector<User> people_;
  std::vector<orv::fixture::Offender> offender_list_;
  std::vector<std::string> offenders_;
  std::vector<std::string> inputs_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      if (!o.dir.empty()) return Usage();
      o.dir = arg;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    unsigned n = 0;
    if (arg == "--area") {
      if (std::strcmp(value, "jam") != 0 && std::strcmp(value, "hudson") != 0) return Usage();
      o.jam_area = std::strcmp(value, "jam") == 0;
      continue;
    }
    if (!Number(value, &n)) return Usage();
    if (arg == "--users")
      o.users = n;
    else if (arg == "--nodes")
      o.nodes = n;
    else if (arg == "--lines")
      o.lines = n;
    else if (arg == "--events")
      o.events = n;
    else if (arg == "--offenders")
      o.offenders = n;
    else if (arg == "--hudson")
      o.hudson = n;
    else if (arg == "--jam")
      o.jam = n;
    else if (arg == "--birthdays")
      o.birthdays = static_cast<int>(n);
    else if (arg == "--upgrades")
      o.upgrades = n;
    else
      return Usage();
  }
  if (o.dir.empty() || o.users == 0 || o.nodes == 0) return Usage();
  if (mkdir(o.dir.c_str(), 0777) != 0 && errno != EEXIST) return std::perror(o.dir.c_str()), 1;
  char resolved[4096];
  if (realpath(o.dir.c_str(), resolved) == nullptr) return std::perror(o.dir.c_str()), 1;
  o.dir = resolved;
  return Maker(o).Make();
}
