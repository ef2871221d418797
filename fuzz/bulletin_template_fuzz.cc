// The caller and inbound-mail bulletin templates over arbitrary bytes and history
// files: a field's pad run gives exactly its width, a template without field codes is
// copied as it stands, and both bulletins are written in their ANSI and ASCII forms
// from LASTCALL.BBS and INBOUND.HIS without a failure, for every setting of the listing
// toggles.
//   input: template (used for all six parts of both bulletins), LASTCALL.BBS,
//   INBOUND.HIS, toggles (one byte each: HideSysOp, HideLocalLogin, HonourHidden,
//   MaskBaudrate; then BaudMask, two bytes) (separated by kSeparator)
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/history_records.h"
#include "fuzz/fuzz_support.h"
#include "maint/bulletin_template.h"
#include "maint/bulletins.h"
#include "platform/coding.h"

using namespace orv;

namespace {

bool IsPad(char c) { return c == '|' || c == '\\' || c == '/'; }

void CheckFields(const std::string& bytes) {
  const std::string value = bytes.substr(0, 40);
  for (size_t i = 0; i <= bytes.size(); ++i) {
    size_t pads = 0;
    while (i + pads < bytes.size() && IsPad(bytes[i + pads])) ++pads;
    size_t position = i;
    std::string out;
    WriteField(bytes, &position, value, &out);
    if (pads == 0) {
      FUZZ_CHECK(position == i && out == value);
    } else {
      FUZZ_CHECK(position == i + pads && out.size() == pads + 2);
      FUZZ_CHECK(out.find(value.substr(0, pads + 2)) != std::string::npos);
    }
  }
}

template <class R>
void FirstRecord(const std::string& bytes, R* record) {
  if (bytes.size() >= R::kSize) std::memcpy(record->bytes().data(), bytes.data(), R::kSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 4);
  const std::string& templ = parts[0];
  if (templ.size() <= 512) CheckFields(templ);

  fuzz::FuzzRun fr;
  Run& run = fr.run();
  ConfigRecord& c = run.config;
  uint8_t toggles[6] = {};
  std::memcpy(toggles, parts[3].data(), std::min<size_t>(parts[3].size(), 6));
  c.SetHideSysOp(toggles[0]);
  c.SetHideLocalLogin(toggles[1]);
  c.SetHonourHidden(toggles[2]);
  c.SetMaskBaudrate(toggles[3]);
  c.SetBaudMask(DecodeFixed16(toggles + 4));

  CallRecord call;
  InboundRecord inbound;
  FirstRecord(parts[1], &call);
  FirstRecord(parts[2], &inbound);
  for (BulletinKind kind : {BulletinKind::kCallers, BulletinKind::kInbound}) {
    std::string out;
    ExpandTemplate(kind, templ, {c, call, FrontDoorEntry(inbound), 7}, &out);
    if (templ.find(kFieldCodeMark) == std::string::npos) FUZZ_CHECK(out == templ);
  }

  fuzz::ScratchDrive& drive = fr.drive();
  for (const char* prefix : {"RA", "FD"}) {
    for (const char* part : {"TOP", "MIDDLE", "BOTTOM"}) {
      for (const char* ext : {".ANS", ".ASC"})
        drive.Write(std::string("BBS/") + prefix + part + ext, templ);
    }
  }
  drive.Write("RA/LASTCALL.BBS", parts[1]);
  drive.Write("FD/INBOUND.HIS", parts[2]);
  c.SetRaPath("C:\\RA\\");
  c.SetMailerPath("C:\\FD\\");
  c.SetCallerAnsiFile("C:\\BBS\\OVCALL.ANS");
  c.SetCallerAsciiFile("C:\\BBS\\OVCALL.ASC");
  c.SetMailAnsiFile("C:\\BBS\\FDCALL.ANS");
  c.SetMailAsciiFile("C:\\BBS\\FDCALL.ASC");
  c.SetCreateCallerAnsi(1);
  c.SetCreateCallerAscii(1);
  c.SetCreateMailAnsi(1);
  c.SetCreateMailAscii(1);
  try {
    BulletinRecords left;
    FUZZ_CHECK(MakeCallerBulletin(run, &left));
    FUZZ_CHECK(MakeInboundBulletin(run, &left));
  } catch (const FatalError& e) {
    std::fprintf(stderr, "unexpected failure: %s\n", FatalReportLine(e.status).c_str());
    FUZZ_CHECK(false);
  }
  for (const char* name : {"OVCALL.ANS", "OVCALL.ASC", "FDCALL.ANS", "FDCALL.ASC"}) {
    FUZZ_CHECK(drive.Exists(std::string("BBS/") + name));
  }
  return 0;
}
