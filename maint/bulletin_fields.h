// The field codes of the caller and inbound-mail bulletin templates: what a code letter
// stands for in each kind of bulletin, read from the configuration, the history records
// in memory and the list counter.
#pragma once

#include <cstdint>
#include <string>

#include "common/config_record.h"
#include "common/history_records.h"
#include "maint/inbound_history.h"

namespace orv {

enum class BulletinKind { kCallers, kInbound };

// What the field codes read. The record of the other kind is the last one read earlier
// in the run (all zero before any).
struct FieldSources {
  const ConfigRecord& config;
  const CallRecord& call;
  const InboundEntry& inbound;
  uint16_t list_number;  // ListNumber
};

enum class FieldCode {
  kValue,     // the code stands for *value
  kNoOutput,  // the code writes nothing; what follows it is ordinary text
  kUnknown,   // not a code: Ctrl-K and the letter are written as they stand
};

// Looks up the code letter, already upper-cased, for the kind of bulletin.
FieldCode LookUpField(BulletinKind kind, char code, const FieldSources& sources,
                      std::string* value);

}  // namespace orv
