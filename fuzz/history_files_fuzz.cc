// The caller and inbound-mail histories, LASTCALL.BBS, INBOUND.HIS and binkd's fdinhist
// file, of arbitrary size and content, read record by record as the bulletins read them:
// only whole records count, each reads as the bytes it holds, its texts stay within
// their fields, a binkd session gives an entry of a real date and time, and a record
// past the last whole one is run-time error 100.
//   input: LASTCALL.BBS, INBOUND.HIS, binkd's history (separated by kSeparator)
#include <cstdint>
#include <cstring>
#include <string>

#include "common/history_records.h"
#include "fuzz/fuzz_support.h"
#include "maint/inbound_history.h"

using namespace orv;

namespace {

template <class R, class Each>
void ReadAll(Platform& platform, const std::string& path, const std::string& bytes, Each each) {
  HistoryFile file;
  FUZZ_CHECK(file.Open(platform, path, R::kSize).ok());
  uint32_t count = file.Count();
  FUZZ_CHECK(count == bytes.size() / R::kSize);
  R record;
  for (uint32_t k = 0; k < count; ++k) {
    FUZZ_CHECK(file.Read(k, &record).ok());
    FUZZ_CHECK(std::memcmp(record.bytes().data(), bytes.data() + k * R::kSize, R::kSize) == 0);
    each(record);
  }
  Status past = file.Read(count, &record);
  FUZZ_CHECK(past.code() == dos::kReadPastEnd && past.path() == path);
  FUZZ_CHECK(file.Close().ok());
}

void CheckCall(const CallRecord& r) {
  FUZZ_CHECK(r.CallName().size() <= 35 && r.CallHandle().size() <= 35);
  FUZZ_CHECK(r.CallCity().size() <= 25);
  FUZZ_CHECK(r.CallLogOn().size() <= 5 && r.CallLogOff().size() <= 5);
}

std::string Two(uint16_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

void CheckInbound(const InboundRecord& r) {
  FUZZ_CHECK(r.HistName().size() <= 30 && r.HistText().size() <= 38);
  FUZZ_CHECK(ArrivalTime(r) == (Two(r.HistHour()) + ":" + Two(r.HistMinute())).substr(0, 5));
}

void CheckBinkd(const BinkdHistoryRecord& r) {
  FUZZ_CHECK(r.Domain().size() <= 16 && r.StationName().size() <= 32);
  FUZZ_CHECK(r.StationLoc().size() <= 40);
  const InboundEntry e = BinkdEntry(r);
  FUZZ_CHECK(e.year >= 1970 && e.year <= 2106 && e.month >= 1 && e.month <= 12);
  FUZZ_CHECK(e.day >= 1 && e.day <= 31 && e.hour < 24 && e.minute < 60);
  FUZZ_CHECK(e.name == r.StationName() && e.number92 == r.Received() && e.number96 == r.Sent());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 3);
  fuzz::ScratchDrive& drive = fuzz::ScratchDrive::Get();
  drive.Reset();
  drive.Write("RA/LASTCALL.BBS", parts[0]);
  drive.Write("FD/INBOUND.HIS", parts[1]);
  drive.Write("BINKD/IN.HIS", parts[2]);
  ReadAll<CallRecord>(drive.platform(), "C:\\RA\\LASTCALL.BBS", parts[0], CheckCall);
  ReadAll<InboundRecord>(drive.platform(), "C:\\FD\\INBOUND.HIS", parts[1], CheckInbound);
  ReadAll<BinkdHistoryRecord>(drive.platform(), "C:\\BINKD\\IN.HIS", parts[2], CheckBinkd);
  return 0;
}
