// The inbound-mail bulletin's history: FrontDoor's INBOUND.HIS in the mailer directory,
// or the FrontDoor-style history binkd keeps (its fdinhist file) where the sysop names
// it in ORVN_BINKD_HISTORY. Nothing in the files themselves tells the two apart for
// certain, so the format is never guessed from them. Either way an entry reaches the
// bulletin codes as an InboundEntry, the FrontDoor fields as they stand and binkd's
// fields by what they mean.
#pragma once

#include <cstdint>
#include <string>

#include "common/config_record.h"
#include "common/history_records.h"
#include "platform/platform.h"

namespace orv {

inline constexpr char kBinkdHistoryVariable[] = "ORVN_BINKD_HISTORY";

enum class InboundFormat { kFrontDoor, kBinkd };

struct InboundHistory {
  InboundFormat format = InboundFormat::kFrontDoor;
  std::string path;      // the DOS path of the file read
  std::string presence;  // what must exist for the bulletin: a name, or FrontDoor's pattern
  uint32_t record_size = InboundRecord::kSize;
};

// binkd's file when ORVN_BINKD_HISTORY names one (a DOS path), else MailerPath +
// "INBOUND.HIS", present when anything matches MailerPath + "INBOUND.*".
InboundHistory FindInboundHistory(Platform& platform, const ConfigRecord& config);

// One inbound session as the field codes show it. FrontDoor's values are its record's;
// binkd's session is dated by its TimeStart, and has no counterpart of HistNumber90,
// which stays 0 as in a FrontDoor record that holds none.
struct InboundEntry {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  uint16_t zone = 0, net = 0, node = 0;
  std::string name;  // HistName; StationName
  std::string text;  // HistText; StationLoc
  uint32_t number90 = 0;
  uint32_t number92 = 0;   // bytes received; Received
  uint32_t number96 = 0;   // bytes sent; Sent
  uint32_t number100 = 0;  // Cost
};

InboundEntry FrontDoorEntry(const InboundRecord& record);
InboundEntry BinkdEntry(const BinkdHistoryRecord& record);

// Reads record k of the history in its format.
Status ReadInboundEntry(HistoryFile& file, InboundFormat format, uint32_t k, InboundEntry* entry);

}  // namespace orv
