/*
 * Picks which mailer's history the inbound bulletin reads and turns a record of either format into
 * the same InboundEntry. The format chosen by FindInboundHistory has to be passed on to
 * ReadInboundEntry, which reads the record type that belongs to it.
 */
#include "maint/inbound_history.h"

#include "msgbase/date_time.h"

namespace orv {

InboundHistory FindInboundHistory(Platform& platform, const ConfigRecord& config) {
  const std::string binkd = platform.GetEnv(kBinkdHistoryVariable);
  // An empty value counts as not set and leads to the FrontDoor files.
  if (!binkd.empty()) {
    return {InboundFormat::kBinkd, binkd, binkd, BinkdHistoryRecord::kSize};
  }
  return {InboundFormat::kFrontDoor, config.MailerPath() + "INBOUND.HIS",
          config.MailerPath() + "INBOUND.*", InboundRecord::kSize};
}

InboundEntry FrontDoorEntry(const InboundRecord& r) {
  // Filled by position, so this order must follow the fields of InboundEntry.
  return {r.HistYear(),     r.HistMonth(),    r.HistDay(),      r.HistHour(),     r.HistMinute(),
          r.HistZone(),     r.HistNet(),      r.HistNode(),     r.HistName(),     r.HistText(),
          r.HistNumber90(), r.HistNumber92(), r.HistNumber96(), r.HistNumber100()};
}

InboundEntry BinkdEntry(const BinkdHistoryRecord& r) {
  // Unsigned, so that a stamp past 2038 keeps its date.
  const uint32_t start = r.TimeStart();
  InboundEntry e;
  // Whole days give the date and the remainder the time, with no time zone shift: 95400 is one day
  // and 9000 seconds, so 2 January 1970, 02:30.
  DaysToDate(static_cast<int32_t>(start / 86400) + kUnixEpochDays, &e.year, &e.month, &e.day);
  e.hour = static_cast<uint16_t>(start % 86400 / 3600);
  e.minute = static_cast<uint16_t>(start % 3600 / 60);
  e.zone = r.Zone();
  e.net = r.Net();
  e.node = r.Node();
  e.name = r.StationName();
  e.text = r.StationLoc();
  e.number92 = r.Received();
  e.number96 = r.Sent();
  e.number100 = r.Cost();
  return e;
}

// When the read fails, *entry keeps what it held and the status goes to the caller.
Status ReadInboundEntry(HistoryFile& file, InboundFormat format, uint32_t k, InboundEntry* entry) {
  if (format == InboundFormat::kBinkd) {
    BinkdHistoryRecord record;
    Status s = file.Read(k, &record);
    if (s.ok()) *entry = BinkdEntry(record);
    return s;
  }
  InboundRecord record;
  Status s = file.Read(k, &record);
  if (s.ok()) *entry = FrontDoorEntry(record);
  return s;
}

}  // namespace orv
