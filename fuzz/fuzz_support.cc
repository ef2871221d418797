/*
 * Keeps one scratch directory per process and builds on it what the targets share: input
 * splitting, a platform over drive C, a prepared maintenance run and reference readers. The drive
 * is made on first use, and its path is also published through a file-level pointer so that a
 * failed check can delete it before aborting. FuzzRun empties the drive as it is built, so a
 * target writes its own files only after that.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/fatal_error.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/temp_dir.h"

namespace orv::fuzz {

namespace fs = std::filesystem;

namespace {

// An empty TMPDIR counts as unset. /dev/shm is taken only if this process may both write and
// search it, since mkdtemp has to create a directory there.
std::string TempBase() {
  const char* tmpdir = getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
  if (access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return "/tmp";
}

}  // namespace

std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;
  // One place is kept for the remainder, so later separators stay inside the last piece. With
  // parts = 3, "a\n=====\nb" is cut once, "b" is added as the remainder, and resize supplies the
  // missing third piece: "a", "b", "".
  while (out.size() + 1 < parts) {
    size_t at = rest.find(kSeparator);
    if (at == std::string_view::npos) break;
    out.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kSeparator.size());
  }
  out.emplace_back(rest);
  out.resize(parts);
  return out;
}

namespace {
std::string* scratch_dir = nullptr;  // set while a scratch drive exists
constexpr LocalTime kFuzzClock{1996, 7, 18, 9, 7, 3, 0, 4};
}  // namespace

void CheckFailed(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  // abort runs no static destructors, so ~ScratchDrive would never remove the directory.
  if (scratch_dir != nullptr) {
    std::error_code ec;
    fs::remove_all(*scratch_dir, ec);
  }
  std::abort();
}

ScratchDrive& ScratchDrive::Get() {
  static ScratchDrive drive;
  return drive;
}

ScratchDrive::ScratchDrive() {
  // mkdtemp overwrites the six X's in place, so the template must be a writable string; afterwards
  // it holds the real path.
  std::string tmpl = TempBase() + "/orv-fuzz-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) {
    std::perror("orv fuzz: mkdtemp");
    std::abort();
  }
  dir_ = tmpl;
  scratch_dir = &dir_;
  root_ = dir_ + "/c";
  fs::create_directories(root_);
  unsetenv("ORVN");
  PlatformOptions options;
  options.drives = "C=" + root_;
  options.pauses = false;
  real_ = NewPosixPlatform(std::move(options));
  // Holds a bare pointer to real_, which must outlive it; the member order in the class destroys
  // platform_ first.
  platform_ = std::make_unique<fixture::TestPlatform>(real_.get());
  platform_->current_temp_dir = "C:\\";
  platform_->on_execute = [](const std::string&, const std::vector<std::string>&) {
    return uint16_t{0};
  };
}

ScratchDrive::~ScratchDrive() {
  // Cleared first, because dir_ is about to go and CheckFailed would otherwise follow a dangling
  // pointer.
  scratch_dir = nullptr;
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void ScratchDrive::Reset() {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(root_, ec)) {
    fs::remove_all(e.path(), ec);
  }
  // Each input starts from the same time and with no records left from the one before, so a kept
  // input replays alike.
  platform_->now = kFuzzClock;
  platform_->ClearRecords();
}

void ScratchDrive::Write(const std::string& rel, std::string_view bytes) const {
  fixture::WriteHostFile(Host(rel), bytes);
}

std::string ScratchDrive::Read(const std::string& rel) const {
  return fixture::ReadHostFile(Host(rel));
}

bool ScratchDrive::Exists(const std::string& rel) const {
  return access(Host(rel).c_str(), F_OK) == 0;
}

FuzzRun::FuzzRun() : drive_(ScratchDrive::Get()), run_(drive_.platform(), screen_, nullptr) {
  drive_.Reset();
  run_.home_dir = "C:\\BBS\\";
  run_.user_file_dir = "C:\\RA\\";
  ConfigRecord& c = run_.config;
  c.SetSysOpName("Gerrit Vandenberg");
  c.SetBbsName("Harbour Light BBS");
  c.SetSenderName("Orvane Robot");
  c.SetSystemLogPath("C:\\RA\\NODE*N.LOG");
  c.SetSystemNodes(1);
  c.SetBoardNumber(7);
  c.SetMsgBasePath("C:\\RA\\MSGBASE\\");
  c.SetBirthdayBulletin("C:\\BBS\\BDAY.ANS");
  c.SetHangupBulletin("C:\\BBS\\TOPHANG.ANS");
  c.SetMsgTearline(1);
  // The log created below lies in BBS, so its directory has to exist first.
  fixture::MakeHostDirs(drive_.Host("BBS"));
  fixture::MakeHostDirs(drive_.Host("RA/MSGBASE"));
  Check(RunLog::CreateIfMissing(run_.platform, "C:\\BBS\\ORVANE.LOG", "09:07:03"));
  Check(run_.log.Open(run_.platform, "C:\\BBS\\ORVANE.LOG"));
}

FuzzRun::~FuzzRun() {
  (void)run_.log.Close();
  (void)run_.users.Close();
}

void FuzzRun::OpenUsers(std::string_view bytes) {
  drive_.Write("RA/USERS.BBS", bytes);
  Check(run_.users.Open(run_.platform, "C:\\RA\\USERS.BBS"));
}

std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t p = 0;
  bool after_cr = false;
  for (;;) {
    // The LF of a CR LF pair is skipped here, at the start of the next round, so "a\r\nb\n\nc"
    // gives "a", "b", "", "c" and a final line end adds no empty line.
    if (after_cr && p < text.size() && text[p] == '\n') ++p;
    if (p >= text.size()) break;
    std::string line;
    while (p < text.size() && text[p] != '\r' && text[p] != '\n') {
      // Characters past 255 are still consumed, so they are dropped and do not start another line.
      if (line.size() < 255) line.push_back(text[p]);
      ++p;
    }
    after_cr = p < text.size() && text[p] == '\r';
    if (p < text.size()) ++p;
    lines.push_back(line);
  }
  return lines;
}

std::string SampleUsers() {
  static const std::string users = [] {
    const fixture::User sample[] = {
        {.name = "John Smith",
         .level = 50,
         .uploads_k = 900,
         .posts = 40,
         .birth_date = "07-18-70",
         .language = 1,
         .comment = "Old hand"},
        {.name = "Mary Jones", .level = 20, .posts = 3, .birth_date = "07-19-81", .language = 3},
        {.name = "Nasty Nick", .level = 5, .birth_date = "12-31-99", .language = 1},
    };
    std::string bytes;
    uint32_t k = 0;
    for (const fixture::User& user : sample) {
      UserRecord r = fixture::MakeUser(user, k++);
      bytes.append(r.bytes().begin(), r.bytes().end());
    }
    return bytes;
  }();
  return users;
}

size_t ReadTextBothWays(MessageBase& base, size_t width, size_t max_chars) {
  base.StartText();
  size_t chars = 0;
  while (!base.EndOfText()) {
    (void)base.ReadChar();
    FUZZ_CHECK(++chars <= max_chars);
  }
  base.StartText();
  std::string line;
  size_t calls = 0, taken = 0;
  while (!base.EndOfText()) {
    base.ReadWrapped(&line, width);
    FUZZ_CHECK(line.size() <= width);
    taken += line.size();
    // Stops a wrapped reading that no longer advances: a text of 10 characters may take at most 11
    // calls.
    FUZZ_CHECK(++calls <= chars + 1);
  }
  FUZZ_CHECK(taken <= chars);
  return chars;
}

}  // namespace orv::fuzz
