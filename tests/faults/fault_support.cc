/*
 * Links the fault tests to the real programs and to message areas in two ways. The sample
 * installation is built on the host, and orvane and orvmsg run on it as child processes that see
 * its directories as DOS drives through ORVN_DRIVES. The reading and posting helpers work in the
 * calling process instead, on a platform over the same drives, so a test can compare what a
 * program left behind with what the library reads. An area id starts with H or J, which selects
 * the base format, and the rest is handed on as the path.
 */
#include "tests/faults/fault_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_message_base.h"
#include "tests/e2e/held_lock.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/test_platform.h"

namespace orv::faults {
namespace {

constexpr char kJamAreaDos[] = "C:\\RA\\JAM\\AUTO";
// Bounds the read loop in ReadArea at 1,048,576 characters for each message, so a damaged base
// whose text never reports its end can't hang the test.
constexpr size_t kMaxText = 1 << 20;

// Returns null for an empty id or a first letter other than H or J. For a Hudson id the board
// digits stay in the path: "H001C:\RA\MSGBASE\" passes on "001C:\RA\MSGBASE\".
std::unique_ptr<MessageBase> AreaObject(Platform& platform, const std::string& area_id) {
  std::unique_ptr<MessageBase> base;
  if (area_id.empty()) return base;
  if (area_id[0] == 'H') base = NewHudsonMessageBase(platform);
  if (area_id[0] == 'J') base = NewJamMessageBase(platform);
  if (base) base->SetPath(area_id.substr(1, 128));
  return base;
}

// The two formats offer their read status under different method names, so the concrete type is
// looked up at run time; another type would report 0.
uint16_t ReadError(MessageBase& base) {
  if (auto* h = dynamic_cast<HudsonMessageBase*>(&base)) return h->ReadError().code();
  if (auto* j = dynamic_cast<JamMessageBase*>(&base)) return j->Error().code();
  return 0;
}

}  // namespace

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
    // A helper that returns a value can't use gtest's ASSERT macros, so a failed setup ends the
    // whole test program.
    if (!area.Create(0, 0).ok()) abort();
  }
  return inst;
}

std::vector<std::string> OrvaneEnv(const e2e::Installation& inst) {
  return {"ORVN_DRIVES=" + fixture::SampleDrives(inst.root()), "ORVN_PAUSE=0",
          "ORVN_CLOCK=" + e2e::ClockValue(kSampleDay), "PATH=/usr/bin:/bin", "TERM=dumb"};
}

std::unique_ptr<ChildProgram> StartOrvane(const e2e::Installation& inst, uint64_t file_size_limit) {
  return std::make_unique<ChildProgram>(e2e::OrvaneProgram(), std::vector<std::string>{},
                                        OrvaneEnv(inst), inst.Host("BBS"), file_size_limit);
}

ProgramResult RunOrvane(const e2e::Installation& inst, uint64_t file_size_limit) {
  return StartOrvane(inst, file_size_limit)->Wait();
}

Verdict OrvmsgCheck(const std::string& drives, const std::string& area_id) {
  ChildProgram check(OrvmsgProgram(), {"check", area_id}, {"ORVN_DRIVES=" + drives}, "/");
  ProgramResult r = check.Wait();
  // A child that did not exit by itself gives -1, which can't be mistaken for one of the exit
  // codes of orvmsg.
  return {r.exited ? r.exit_code : -1, r.out + r.err};
}

bool OtherProcessCanLock(const std::string& host_path, off_t offset) {
  return e2e::HeldLock(host_path, offset).held();
}

std::unique_ptr<fixture::TestPlatform> PlatformOn(const std::string& drives, unsigned delay_us) {
  auto platform = std::make_unique<fixture::TestPlatform>(fixture::PosixPlatformOn(drives));
  platform->now = kSampleDay;
  platform->delay_us = delay_us;
  return platform;
}

AreaContent ReadArea(Platform& platform, const std::string& area_id) {
  AreaContent content;
  std::unique_ptr<MessageBase> base = AreaObject(platform, area_id);
  // A missing base leaves open_status at 0, so callers have to look at `exists` to tell it from an
  // empty one.
  if (!base || !base->Exists()) return content;
  content.exists = true;
  content.open_status = base->Open().code();
  if (content.open_status != 0) return content;
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    if (base->IsDeleted()) continue;  // as readers show the area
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
  // Drops everything up to and including the first carriage return. Without one, npos + 1 wraps to
  // 0 and nothing is erased.
  if (area_id[0] == 'J') text.erase(0, text.find('\r') + 1);
  return text;
}

}  // namespace orv::faults
