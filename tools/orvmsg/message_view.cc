/*
 * Gathers what is known of a base's current message into one MessageView, and tests such views
 * against a filter. ViewOf fills the fields that the common MessageBase interface gives, reads the
 * text and picks out its control lines; then HudsonView or JamView, chosen by the real type of the
 * base, adds the date, addresses, attributes and raw header. The order matters, since both build
 * on the text or control lines gathered before. Passes works on the finished view alone and
 * compares dates through the number that SetDay makes.
 */
#include "tools/orvmsg/message_view.h"

#include <cstdio>

#include "common/text_routines.h"
#include "msgbase/date_time.h"
#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_control_lines.h"
#include "msgbase/jam_message_base.h"
#include "msgbase/jam_subfields.h"
#include "platform/coding.h"

namespace orv::orvmsg {
namespace {

// The most text read from one message, against a damaged length.
constexpr size_t kMaxText = 16 * 1024 * 1024;
// The text records a reader reads of a Hudson message.
constexpr uint32_t kShownRecords = 64;

// The remainder keeps the result to two digits and well within the buffer.
std::string Two(int n) {
  char s[8];
  snprintf(s, sizeof s, "%02d", n % 100);
  return s;
}

// Sets both forms of the date: 2024, 3, 9 gives the text "03-09-2024" and the number 20240309,
// whose numeric order is date order. A month or day out of range still shows in the text, but
// leaves the number 0.
void SetDay(MessageView* v, int year, int month, int day) {
  v->date = Two(month) + "-" + Two(day) + "-" + std::to_string(year);
  const bool valid = month >= 1 && month <= 12 && day >= 1 && day <= 31;
  v->day = valid ? year * 10000 + month * 100 + day : 0;
}

// StartText must come first, as ReadChar goes on from the base's text position. The base is left
// where reading stopped, and a text longer than kMaxText is cut there.
std::string ReadText(MessageBase& base) {
  base.StartText();
  std::string text;
  while (!base.EndOfText() && text.size() < kMaxText) text.push_back(base.ReadChar());
  return text;
}

// The lines of `text` (CR ends a line; LF and soft CR are no part of one).
std::vector<std::string> Lines(const std::string& text) {
  // Starting with one empty line means that back() always has something to refer to.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r') {
      lines.emplace_back();
    } else if (c != '\n' && static_cast<uint8_t>(c) != 0x8D) {
      lines.back() += c;
    }
  }
  // A CR at the very end opens a line that holds nothing, which is dropped here: "a\rb\r" gives
  // two lines, and an empty text none. Blank lines in the middle stay.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// The control lines among `lines`: Ctrl-A lines without their Ctrl-A, and SEEN-BY.
void TakeControlLines(const std::vector<std::string>& lines, std::vector<std::string>* control) {
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '\x01') control->push_back(line.substr(1));
    if (line.rfind("SEEN-BY:", 0) == 0) control->push_back(line);
  }
}

// The value of control line `keyword` ("FMPT 5" gives "5"), or empty.
std::string ControlValue(const std::vector<std::string>& control, const std::string& keyword) {
  // The first matching line wins. The keyword must be followed by a blank or a colon, so a longer
  // keyword that merely begins the same way does not match.
  for (const std::string& line : control) {
    if (line.rfind(keyword + " ", 0) == 0) return TrimChar(line.substr(keyword.size()), ' ');
    if (line.rfind(keyword + ":", 0) == 0) return TrimChar(line.substr(keyword.size() + 1), ' ');
  }
  return "";
}

HeaderField Number(const char* name, uint64_t n) { return {name, false, n, {}}; }
HeaderField Text(const char* name, const std::string& t) { return {name, true, 0, t}; }

void Name(std::vector<std::string>* out, bool on, const char* name) {
  if (on) out->push_back(name);
}

// Needs `control` filled already, because the points, and zones missing from the header, come from
// there.
void HudsonView(HudsonMessageBase& hudson, MessageView* v) {
  const hudson::MsgHeader& h = hudson.Header();
  const uint8_t* raw = h.data();
  const uint8_t msg = h.MsgAttr(), net = raw[hudson::kNetAttrOffset];
  v->board = h.Board();
  const std::string date = h.PostDate();
  // The min keeps substr from throwing when the stored date is shorter than it should be.
  const int32_t yy = TextToNumber(date.substr(std::min<size_t>(6, date.size())));
  // Years have two digits and turn over at 80: 79 is 2079, 80 is 1980.
  SetDay(v, (yy < 80 ? 2000 : 1900) + yy, TextToNumber(date.substr(0, 2)),
         TextToNumber(date.substr(std::min<size_t>(3, date.size()), 2)));
  // The position in each table is the bit number, lowest bit first, so the order must not change.
  const char* const msg_names[] = {"Deleted",  "NetUnsent",  "Netmail", "Private",
                                   "Received", "EchoUnsent", "Local",   "MsgAttr7"};
  const char* const net_names[] = {"KillSent",   "Sent",     "FAttach",   "Crash",
                                   "ReceiptReq", "AuditReq", "IsReceipt", "FReq"};
  for (int bit = 0; bit < 8; ++bit) Name(&v->attributes, (msg >> bit) & 1, msg_names[bit]);
  for (int bit = 0; bit < 8; ++bit) Name(&v->attributes, (net >> bit) & 1, net_names[bit]);
  // Addresses from the header, the points and zones from the control lines as the
  // mailer wrote them.
  NetAddress orig = hudson.GetOrig(), dest = hudson.GetDest();
  orig.Point = static_cast<int16_t>(TextToNumber(ControlValue(v->control, "FMPT")));
  dest.Point = static_cast<int16_t>(TextToNumber(ControlValue(v->control, "TOPT")));
  NetAddress intl_dest, intl_orig;
  const std::string intl = ControlValue(v->control, "INTL");
  // INTL names the destination first, then the origin. Both must parse before either is used, and
  // they only fill in a zone that the header leaves at 0.
  if (const size_t space = intl.find(' ');
      space != std::string::npos && TextToAddress(intl.substr(0, space), dest, &intl_dest) &&
      TextToAddress(intl.substr(space + 1), orig, &intl_orig)) {
    if (dest.Zone == 0) dest.Zone = intl_dest.Zone;
    if (orig.Zone == 0) orig.Zone = intl_orig.Zone;
  }
  // An address that is zero throughout stays an empty string, which WithAddress then leaves out
  // along with its comma.
  if (orig != NetAddress{}) v->orig = AddressToText(orig);
  if (dest != NetAddress{}) v->dest = AddressToText(dest);
  if (h.NextReply() != 0) v->replies.push_back(h.NextReply());
  v->text_records = h.NumBlocks();
  v->shown_records = std::min(v->text_records, kShownRecords);
  // These are the header's own values: zones taken from INTL and points from control lines do not
  // appear here.
  v->header = {Number("MsgNum", h.MsgNum()),
               Number("PrevReply", h.PrevReply()),
               Number("NextReply", h.NextReply()),
               Number("TimesRead", DecodeFixed16(raw + hudson::kTimesReadOffset)),
               Number("StartBlock", h.StartBlock()),
               Number("NumBlocks", h.NumBlocks()),
               Number("DestNet", h.DestNet()),
               Number("DestNode", h.DestNode()),
               Number("OrigNet", h.OrigNet()),
               Number("OrigNode", h.OrigNode()),
               Number("DestZone", h.DestZone()),
               Number("OrigZone", h.OrigZone()),
               Number("Cost", h.Cost()),
               Number("MsgAttr", msg),
               Number("NetAttr", net),
               Number("Board", h.Board()),
               Text("PostTime", h.PostTime()),
               Text("PostDate", h.PostDate()),
               Text("WhoTo", h.WhoTo()),
               Text("WhoFrom", h.WhoFrom()),
               Text("Subject", h.Subject())};
}

// Replaces the time that ViewOf set and rebuilds `shown`, so it must run after both are in place.
void JamView(JamMessageBase& jam, MessageView* v) {
  const JamMsgHeader& h = jam.Header();
  // DateWritten counts seconds as an unsigned number: dates run to 2106.
  const uint32_t written = h.DateWritten();
  uint16_t year = 0, month = 0, day = 0;
  // The division gives at most 49710 days, so the cast to a signed number cannot overflow.
  DaysToDate(kUnixEpochDays + static_cast<int32_t>(written / 86400), &year, &month, &day);
  SetDay(v, year, month, day);
  const uint32_t seconds = written % 86400;
  // 45296 seconds into the day gives "12:34"; the odd seconds are dropped.
  v->time = Two(static_cast<int>(seconds / 3600)) + ":" + Two(static_cast<int>(seconds / 60 % 60));
  const char* const names[32] = {
      "Local",       "InTransit", "Private",     "Read",        "Sent",        "KillSent",
      "ArchiveSent", "Hold",      "Crash",       "Immediate",   "Direct",      "Gate",
      "FReq",        "FAttach",   "TruncFile",   "KillFile",    "ReceiptReq",  "ConfirmReq",
      "Orphan",      "Encrypted", "Compressed",  "Escaped",     "ForcePickup", "TypeLocal",
      "TypeEcho",    "TypeNet",   "Attribute26", "Attribute27", "Attribute28", "NoDisp",
      "Locked",      "Deleted"};
  // As with Hudson, the index is the bit number, here over all 32 bits.
  for (int bit = 0; bit < 32; ++bit) Name(&v->attributes, (h.Attribute() >> bit) & 1, names[bit]);
  const std::string_view area = jam.Subfields();
  JamSubfieldReader reader(reinterpret_cast<const uint8_t*>(area.data()),
                           static_cast<uint32_t>(area.size()));
  JamSubfield field;
  // Stops at the first subfield that cannot be read and keeps those before it. The data is copied
  // into strings, so the view does not depend on the base's buffer. If an address occurs twice,
  // the later one stays.
  while (!reader.AtEnd() && reader.Next(&field).ok()) {
    v->subfields.push_back({field.lo_id, field.hi_id, std::string(field.data)});
    if (field.lo_id == jam_sub::kOrigAddress) v->orig = std::string(field.data);
    if (field.lo_id == jam_sub::kDestAddress) v->dest = std::string(field.data);
  }
  const JamControlLines lines = ControlLinesOf(area);
  v->shown = v->text;
  // Without this CR the first line of `after` would be glued to an unfinished last line of the
  // text.
  if (!lines.after.empty() && !v->shown.empty() && v->shown.back() != '\r') v->shown += '\r';
  v->shown = lines.before + v->shown + lines.after;
  std::vector<std::string> control;
  // Only the lines made from subfields are parsed here; those within the text are already in
  // `control`, and parsing `shown` would list them twice.
  TakeControlLines(Lines(lines.before + lines.after), &control);
  // A subfield's lines come before those the text carries.
  v->control.insert(v->control.begin(), control.begin(), control.end());
  // Link fields of 0 mean that there is no reply.
  for (uint32_t link : {h.Reply1st(), h.ReplyNext()}) {
    if (link != 0) v->replies.push_back(static_cast<int32_t>(link));
  }
  v->header = {Text("Signature", std::string(reinterpret_cast<const char*>(h.data()), 4)),
               Number("Revision", h.Revision()),
               Number("ReservedWord", DecodeFixed16(h.data() + jam_hdr::kReservedWordOffset)),
               Number("SubfieldLen", h.SubfieldLen()),
               Number("TimesRead", h.TimesRead()),
               Number("MsgIdCRC", h.MsgIdCrc()),
               Number("ReplyCRC", h.ReplyCrc()),
               Number("ReplyTo", h.ReplyTo()),
               Number("Reply1st", h.Reply1st()),
               Number("ReplyNext", h.ReplyNext()),
               Number("DateWritten", h.DateWritten()),
               Number("DateReceived", h.DateReceived()),
               Number("DateProcessed", h.DateProcessed()),
               Number("MessageNumber", h.MessageNumber()),
               Number("Attribute", h.Attribute()),
               Number("Attribute2", h.Attribute2()),
               Number("TxtOffset", h.TxtOffset()),
               Number("TxtLen", h.TxtLen()),
               Number("PasswordCRC", h.PasswordCrc()),
               Number("Cost", h.Cost())};
}

// Both sides are put in upper case, so "smith" finds "John Smith". An empty part matches any
// field, which is how an unset filter lets everything through.
bool Contains(const std::string& field, const std::string& part) {
  return part.empty() || UpperCaseText(field).find(UpperCaseText(part)) != std::string::npos;
}

}  // namespace

// Describes the message the base stands on and does not move to another; the caller must have
// chosen it first. Reading the text does move the base's text position.
MessageView ViewOf(MessageBase& base) {
  MessageView v;
  v.number = base.GetMsgNumber();
  v.from = base.GetFrom();
  v.to = base.GetTo();
  v.subject = base.GetSubject();
  v.deleted = base.IsDeleted();
  v.reply_to = base.GetReplyTo();
  // A JAM header's time text has a blank for a leading zero.
  v.time = base.GetTime();
  // " 9:05" becomes "09:05".
  if (!v.time.empty() && v.time[0] == ' ') v.time[0] = '0';
  v.text = ReadText(base);
  // This is the final value unless JamView later adds the lines it makes from subfields.
  v.shown = v.text;
  TakeControlLines(Lines(v.text), &v.control);
  const std::pair<bool, const char*> flags[] = {
      {base.IsPrivate(), "Pvt"},  {base.IsLocal(), "Loc"},      {base.IsReceived(), "Rcv"},
      {base.IsDeleted(), "Del"},  {base.IsCrash(), "Cra"},      {base.IsSent(), "Snt"},
      {base.IsKillSent(), "K/s"}, {base.IsFileAttach(), "Att"}, {base.IsFileRequest(), "Frq"},
  };
  // Only the set flags appear, in table order with a blank between them, as in "Pvt Loc".
  for (const auto& [on, name] : flags) {
    if (on) v.flags += (v.flags.empty() ? "" : " ") + std::string(name);
  }
  // A base of any other type keeps just the common fields, and its date is not set here.
  if (auto* hudson = dynamic_cast<HudsonMessageBase*>(&base)) {
    HudsonView(*hudson, &v);
  } else if (auto* jam = dynamic_cast<JamMessageBase*>(&base)) {
    JamView(*jam, &v);
  }
  return v;
}

bool Passes(const MessageView& v, const MessageFilter& f) {
  if (v.deleted && !f.with_deleted) return false;
  // Dates are compared as numbers: a limit of 20240301 lets 20240309 through. A message whose date
  // was not valid has day 0 and so falls below any positive limit.
  if (f.since != 0 && v.day < f.since) return false;
  return Contains(v.from, f.from) && Contains(v.to, f.to) && Contains(v.subject, f.subject);
}

}  // namespace orv::orvmsg
