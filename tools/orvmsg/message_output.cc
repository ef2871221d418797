/*
 * Turns a filled MessageView into output text: a table line, a readable block or a one-line JSON
 * object. Each function only reads the view and returns a new string, so the calls are independent
 * and may come in any order. The list and read forms send stored text through FieldText or
 * MessageText to get UTF-8, while the JSON form uses JsonString, which also does the escaping. The
 * read form prints `shown`, the text as readers see it; the JSON form writes `text`, the text as
 * it was read from the base.
 */
#include "tools/orvmsg/message_output.h"

#include <cstdio>

#include "tools/orvmsg/message_text.h"

namespace orv::orvmsg {
namespace {

// The name with its address, as a reader shows a netmail's ends.
std::string WithAddress(const std::string& name, const std::string& address) {
  return FieldText(name) + (address.empty() ? "" : ", " + FieldText(address));
}

// The separator depends on `out` being empty, not on the position, so empty strings at the front
// add no separator.
std::string Joined(const std::vector<std::string>& names, const char* between) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : between) + n;
  return out;
}

// "YYYY-MM-DD" from "MM-DD-YYYY".
std::string IsoDate(const std::string& date) {
  // The cuts below need the full form: substr(6) throws on fewer than 6 characters. Shorter text
  // therefore goes back unchanged. "03-09-2024" becomes "2024-03-09".
  if (date.size() < 10) return date;
  return date.substr(6) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2);
}

}  // namespace

std::string ListLine(const MessageView& v, bool board_column) {
  // Two 32-bit numbers take at most 11 characters each, so both with the blank and the final NUL
  // fit in 32.
  char number[32];
  if (board_column) {
    snprintf(number, sizeof number, "%3d %6d", v.board, v.number);
  } else {
    snprintf(number, sizeof number, "%6d", v.number);
  }
  // Names are converted before they are padded, because PadText counts UTF-8 characters. A name
  // longer than 25 is not cut and pushes the rest of its line to the right.
  return std::string(number) + "  " + v.date + " " + FieldText(v.time) + "  " +
         PadText(FieldText(v.from), 25) + "  " + PadText(FieldText(v.to), 25) + "  " +
         FieldText(v.subject) + "  [" + v.flags + "]\n";
}

std::string ReadBlock(const MessageView& v, bool colour) {
  std::string out = "Msg:  " + std::to_string(v.number);
  if (v.board != 0) out += " on board " + std::to_string(v.board);
  out += "   Date: " + v.date + " " + FieldText(v.time) + "   [" + v.flags + "]\n";
  if (!v.attributes.empty()) out += "Attr: " + Joined(v.attributes, " ") + "\n";
  out += "From: " + WithAddress(v.from, v.orig) + "\n";
  out += "To:   " + WithAddress(v.to, v.dest) + "\n";
  out += "Subj: " + FieldText(v.subject) + "\n";
  std::vector<std::string> links;
  // A reply number of 0 means that there is no link.
  if (v.reply_to != 0) links.push_back("reply to " + std::to_string(v.reply_to));
  for (int32_t r : v.replies) links.push_back("reply " + std::to_string(r));
  if (!links.empty()) out += "Link: " + Joined(links, ", ") + "\n";
  out += "\n" + MessageText(v.shown, colour);
  // Only HudsonView sets the record counts. With 70 records, of which 64 are shown, the note says
  // "6 more of 70 records".
  if (v.text_records > v.shown_records) {
    out += "[The text goes on past the " + std::to_string(v.shown_records) +
           " records that readers show: " + std::to_string(v.text_records - v.shown_records) +
           " more of " + std::to_string(v.text_records) + " records not shown]\n";
  }
  return out;
}

std::string JsonLine(const MessageView& v, const std::string& area_id) {
  // The area is written first and without a condition, so every later member can start with its
  // own comma.
  std::string out = "{\"area\":" + JsonString(area_id);
  auto number = [&](const char* name, int64_t n) {
    out += ",\"" + std::string(name) + "\":" + std::to_string(n);
  };
  // Member names go in unescaped, so they must be plain literals; only the value passes through
  // JsonString.
  auto text = [&](const char* name, const std::string& t) {
    out += ",\"" + std::string(name) + "\":" + JsonString(t);
  };
  auto list = [&](const char* name, const std::vector<std::string>& items) {
    out += ",\"" + std::string(name) + "\":[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + JsonString(items[i]);
    out += "]";
  };
  if (v.board != 0) number("board", v.board);
  number("number", v.number);
  text("date", IsoDate(v.date));
  text("time", v.time);
  text("from", v.from);
  text("to", v.to);
  text("subject", v.subject);
  text("orig", v.orig);
  text("dest", v.dest);
  list("attributes", v.attributes);
  out += std::string(",\"deleted\":") + (v.deleted ? "true" : "false");
  number("reply_to", v.reply_to);
  out += ",\"replies\":[";
  for (size_t i = 0; i < v.replies.size(); ++i) {
    out += (i ? "," : "") + std::to_string(v.replies[i]);
  }
  out += "]";
  text("text", v.text);
  list("control", v.control);
  if (v.text_records > v.shown_records) number("text_records", v.text_records);
  out += ",\"header\":{";
  for (size_t i = 0; i < v.header.size(); ++i) {
    const HeaderField& f = v.header[i];
    // Text and number fields share one list, and `is_text` decides which of the two values is
    // valid.
    out += (i ? ",\"" : "\"") + f.name +
           "\":" + (f.is_text ? JsonString(f.text) : std::to_string(f.number));
  }
  out += "}";
  if (!v.subfields.empty()) {
    out += ",\"subfields\":[";
    for (size_t i = 0; i < v.subfields.size(); ++i) {
      const StoredSubfield& s = v.subfields[i];
      out += std::string(i ? "," : "") + "{\"LoID\":" + std::to_string(s.lo_id) +
             ",\"HiID\":" + std::to_string(s.hi_id) + ",\"data\":" + JsonString(s.data) + "}";
    }
    out += "]";
  }
  // JsonString escapes CR and LF inside values, so this LF is the only line break and a script can
  // read one object per line.
  return out + "}\n";
}

}  // namespace orv::orvmsg
