/*
 * Turns one code letter of a bulletin template into its text. LookUpField answers the letters that
 * mean the same in both kinds of bulletin and passes the others to CallerField, where the kind
 * decides. The text goes into *value, while the returned FieldCode tells the caller whether to use
 * it, so the code must be checked before the value. Letters are matched in upper case only.
 */
#include "maint/bulletin_fields.h"

#include "common/text_routines.h"

namespace orv {
namespace {

// The codes whose value depends on the kind: the caller's own fields, which the
// inbound bulletin leaves out or takes from the caller record in memory.
FieldCode CallerField(BulletinKind kind, char code, const CallRecord& call,
                      const InboundEntry& inbound, std::string* value) {
  bool callers = kind == BulletinKind::kCallers;
  switch (code) {
    case 'B':
      *value = call.CallName();
      break;
    case 'C':
      *value = call.CallHandle();
      break;
    case 'D':
      *value = call.CallCity();
      break;
    case 'E':
      *value = callers ? call.CallLogOn() : ArrivalTime(inbound.hour, inbound.minute);
      // Both kinds have a time here, so this letter returns at once instead of reaching the kind
      // test at the end.
      return FieldCode::kValue;
    case 'H':
      *value = std::to_string(call.CallCount());
      break;
    default:
      return FieldCode::kUnknown;
  }
  // For the inbound bulletin *value has been filled from the call record all the same, but
  // kNoOutput means it is not to be written.
  return callers ? FieldCode::kValue : FieldCode::kNoOutput;
}

std::string Address(const InboundEntry& e) {
  // Zone 2, net 280, node 5 gives "2:280/5".
  return WordToText(e.zone) + ":" + WordToText(e.net) + "/" + WordToText(e.node);
}

}  // namespace

FieldCode LookUpField(BulletinKind kind, char code, const FieldSources& sources,
                      std::string* value) {
  const CallRecord& call = sources.call;
  const InboundEntry& inbound = sources.inbound;
  switch (code) {
    case 'A':
      *value = WordToText(sources.list_number);
      return FieldCode::kValue;
    case 'F':
      *value = call.CallLogOff();
      return FieldCode::kValue;
    case 'G':
      *value = WordToText(call.CallBaud());
      return FieldCode::kValue;
    case 'I':
      *value = WordToText(call.CallNode());
      return FieldCode::kValue;
    case 'J':
      // No bulletin step loads the user record this code would read: an empty field.
      value->clear();
      return FieldCode::kValue;
    case 'K':
      *value = sources.config.BbsName();
      return FieldCode::kValue;
    case 'L':
      *value = sources.config.SysOpName();
      return FieldCode::kValue;
    case 'M':
      *value = inbound.name;
      return FieldCode::kValue;
    case 'N':
      *value = inbound.text;
      return FieldCode::kValue;
    case 'O':
      *value = Address(inbound);
      return FieldCode::kValue;
    case 'Q':
      *value = std::to_string(inbound.number90);
      return FieldCode::kValue;
    case 'R':
      *value = std::to_string(inbound.number92);
      return FieldCode::kValue;
    case 'S':
      *value = std::to_string(inbound.number96);
      return FieldCode::kValue;
    case 'T':
      *value = std::to_string(inbound.number100);
      return FieldCode::kValue;
    default:
      // Letters not known there either come back as kUnknown, with *value left untouched.
      return CallerField(kind, code, call, inbound, value);
  }
}

}  // namespace orv
