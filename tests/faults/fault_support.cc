#include "tests/faults/fault_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_message_base.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

constexpr char kJamAreaDos[] = "C:\\RA\\JAM\\AUTO";
constexpr size_t kMaxText = 1 << 20;

class FaultPlatform : public PlatformWrapper {
 public:
  FaultPlatform(std::unique_ptr<Platform> real, unsigned delay_us)
      : PlatformWrapper(real.get()), real_(std::move(real)), delay_us_(delay_us) {}
  LocalTime Now() override { return kSampleDay; }
  void Delay(uint32_t) override { usleep(delay_us_); }
  void Pause(uint32_t) override {}

 private:
  std::unique_ptr<Platform> real_;
  unsigned delay_us_;
};

// Reads both pipes to their ends.
void Drain(int out_fd, int err_fd, std::string* out, std::string* err) {
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {out, err};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

std::unique_ptr<MessageBase> AreaObject(Platform& platform, const std::string& area_id) {
  std::unique_ptr<MessageBase> base;
  if (area_id.empty()) return base;
  if (area_id[0] == 'H') base = NewHudsonMessageBase(platform);
  if (area_id[0] == 'J') base = NewJamMessageBase(platform);
  if (base) base->SetPath(area_id.substr(1, 128));
  return base;
}

uint16_t ReadError(MessageBase& base) {
  if (auto* h = dynamic_cast<HudsonMessageBase*>(&base)) return h->ReadError().code();
  if (auto* j = dynamic_cast<JamMessageBase*>(&base)) return j->Error().code();
  return 0;
}

}  // namespace

void LimitFileSize(uint64_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& cwd,
                           uint64_t file_size_limit) {
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) abort();
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    if (file_size_limit != 0) LimitFileSize(file_size_limit);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid_, pid_);  // either side may come first
  close(out_pipe[1]);
  close(err_pipe[1]);
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
}

ChildProgram::~ChildProgram() {
  if (pid_ > 0) {
    Kill();
    (void)Wait();
  }
}

void ChildProgram::Kill() {
  if (pid_ > 0) kill(-pid_, SIGKILL);
}

bool ChildProgram::WaitForOutput(const std::string& text) {
  size_t from = 0;
  while (out_fd_ >= 0) {
    if (out_.find(text, from) != std::string::npos) return true;
    from = out_.size() >= text.size() ? out_.size() - text.size() + 1 : 0;
    char buf[4096];
    const ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, static_cast<size_t>(n));
  }
  return false;
}

ChildResult ChildProgram::Wait() {
  ChildResult result;
  if (pid_ <= 0) return result;
  result.out = std::move(out_);
  Drain(out_fd_, err_fd_, &result.out, &result.err);
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) {
    result.exited = WIFEXITED(status);
    if (result.exited) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  pid_ = -1;
  return result;
}

std::string OrvmsgProgram() { return std::string(ORV_BUILD_DIR) + "/orvmsg"; }

std::string AreaOf(bool jam) { return jam ? kJamArea : kHudsonArea; }

std::unique_ptr<e2e::Installation> MakeSample(bool jam) {
  auto inst = std::make_unique<e2e::Installation>(kSampleDay);
  fixture::WriteSampleTemplates(inst->root());
  if (jam) {
    ConfigRecord config = inst->Config();
    config.SetUseJamBase(1);
    config.SetMsgBasePath(kJamAreaDos);
    inst->SetConfig(config);
    fixture::MakeHostDirs(inst->Host("RA/JAM"));
    std::unique_ptr<Platform> platform = PlatformOn(fixture::SampleDrives(inst->root()));
    JamMessageBase area(*platform);
    area.SetPath(kJamAreaDos);
    if (!area.Create(0, 0).ok()) abort();
  }
  return inst;
}

std::vector<std::string> OrvaneEnv(const e2e::Installation& inst) {
  char clock[32];
  const LocalTime& t = kSampleDay;
  std::snprintf(clock, sizeof clock, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return {"ORVN_DRIVES=" + fixture::SampleDrives(inst.root()), "ORVN_PAUSE=0",
          std::string("ORVN_CLOCK=") + clock, "PATH=/usr/bin:/bin", "TERM=dumb"};
}

std::unique_ptr<ChildProgram> StartOrvane(const e2e::Installation& inst, uint64_t file_size_limit) {
  return std::make_unique<ChildProgram>(e2e::OrvaneProgram(), std::vector<std::string>{},
                                        OrvaneEnv(inst), inst.Host("BBS"), file_size_limit);
}

ChildResult RunOrvane(const e2e::Installation& inst, uint64_t file_size_limit) {
  return StartOrvane(inst, file_size_limit)->Wait();
}

Verdict OrvmsgCheck(const std::string& drives, const std::string& area_id) {
  ChildProgram check(OrvmsgProgram(), {"check", area_id}, {"ORVN_DRIVES=" + drives}, "/");
  ChildResult r = check.Wait();
  return {r.exited ? r.exit_code : -1, r.out + r.err};
}

bool OtherProcessCanLock(const std::string& host_path, off_t offset) {
  int fd = open(host_path.c_str(), O_RDWR);
  if (fd < 0) return false;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  const bool granted = fcntl(fd, F_OFD_SETLK, &fl) == 0;
  close(fd);  // releases it
  return granted;
}

std::unique_ptr<Platform> PlatformOn(const std::string& drives, unsigned delay_us) {
  const char* old = getenv("ORVN_DRIVES");
  const std::string saved = old ? old : "";
  setenv("ORVN_DRIVES", drives.c_str(), 1);
  auto platform = std::make_unique<FaultPlatform>(NewPosixPlatform(), delay_us);
  if (old) {
    setenv("ORVN_DRIVES", saved.c_str(), 1);
  } else {
    unsetenv("ORVN_DRIVES");
  }
  return platform;
}

AreaContent ReadArea(Platform& platform, const std::string& area_id) {
  AreaContent content;
  std::unique_ptr<MessageBase> base = AreaObject(platform, area_id);
  if (!base || !base->Exists()) return content;
  content.exists = true;
  content.open_status = base->Open().code();
  if (content.open_status != 0) return content;
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    ReadBack m;
    m.number = base->GetMsgNumber();
    m.from = base->GetFrom();
    m.to = base->GetTo();
    m.subject = base->GetSubject();
    base->StartText();
    while (!base->EndOfText() && m.text.size() < kMaxText) m.text.push_back(base->ReadChar());
    m.error = ReadError(*base);
    content.messages.push_back(std::move(m));
  }
  (void)base->Close();
  return content;
}

uint16_t PostOne(Platform& platform, const std::string& area_id, const mbtest::Post& post) {
  std::unique_ptr<MessageBase> area;
  if (!OpenArea(platform, &area, area_id).ok()) return 0xFFFF;
  const uint16_t status = mbtest::PostLikeComposer(*area, post);
  (void)CloseArea(&area);
  return status;
}

std::string StoredText(const std::string& area_id, const mbtest::Post& post) {
  std::string text = mbtest::ComposedText(post);
  if (area_id[0] == 'J') text.erase(0, text.find('\r') + 1);
  return text;
}

}  // namespace orv::faults
