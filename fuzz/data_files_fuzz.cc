// The program's own data files of arbitrary size and content, each through the step
// that reads it: HANGMGR.DAT searched and sorted on disk and counted into by a carrier
// drop, TWITLIST.DAT searched, EXEMPT.DAT matched against the line before a drop, and
// NEWUSER.DAT searched and appended to by the new-user welcome. Nothing may fail; each
// result must match a plain model of the file.
//   input: HANGMGR.DAT, TWITLIST.DAT, EXEMPT.DAT, NEWUSER.DAT, caller name (separated
//   by kSeparator); the name also serves as the log line before the drop
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/data_records.h"
#include "common/fatal_error.h"
#include "common/record_file.h"
#include "common/text_routines.h"
#include "fuzz/fuzz_support.h"
#include "maint/carrier_check.h"
#include "maint/new_user.h"
#include "platform/coding.h"

using namespace orv;

namespace {

// Cuts the bytes into whole records and drops a short tail: 10 bytes at size 4 give two records,
// and the last 2 bytes appear in neither. The models below therefore treat a partial record as
// absent.
std::vector<std::string> Records(const std::string& bytes, size_t size) {
  std::vector<std::string> out;
  for (size_t k = 0; k + size <= bytes.size(); k += size) out.push_back(bytes.substr(k, size));
  return out;
}

// Reads a length-prefixed text. The length byte is taken as unsigned and held to the capacity, so
// a stored 200 with capacity 35 yields at most 35 characters. The field must hold at least its
// length byte, which the whole records passed in provide.
std::string Pascal(const std::string& field, size_t capacity) {
  size_t n = std::min<size_t>(static_cast<uint8_t>(field[0]), capacity);
  return field.substr(1, n);
}

// Searches first and sorts second, because the expected index refers to the order in `bytes`. The
// search's file is closed before SortOffenders is given the same path.
void CheckOffenders(Platform& platform, const std::string& bytes, const std::string& name) {
  RecordFile file;
  FUZZ_CHECK(file.Open(platform, "C:\\BBS\\HANGMGR.DAT", OffenderRecord::kSize).ok());
  std::vector<std::string> before = Records(bytes, OffenderRecord::kSize);
  OffenderRecord record;
  uint32_t index = 0;
  bool found = false;
  FUZZ_CHECK(FindOffender(file, name, &record, &index, &found).ok());
  // The record count stands for "not found" and also keeps the loop going, so with duplicate names
  // the lowest index is the expected one.
  size_t expected = before.size();
  for (size_t k = 0; k < before.size() && expected == before.size(); ++k) {
    if (UpperCaseText(Pascal(before[k], 35)) == UpperCaseText(name)) expected = k;
  }
  FUZZ_CHECK(found == (expected < before.size()));
  if (found) FUZZ_CHECK(index == expected);

  FUZZ_CHECK(file.Close().ok());
  FUZZ_CHECK(SortOffenders(platform, "C:\\BBS\\HANGMGR.DAT").ok());
  std::string sorted_bytes = fuzz::ScratchDrive::Get().Read("BBS/HANGMGR.DAT");
  // The record comparison below cannot see a partial tail, so this size check is what notices if
  // sorting drops it.
  FUZZ_CHECK(sorted_bytes.size() == bytes.size());
  std::vector<std::string> after = Records(sorted_bytes, OffenderRecord::kSize);
  auto total = [](const std::string& r) {
    return DecodeFixed16(reinterpret_cast<const uint8_t*>(r.data()) + OffenderRecord::kTotalOffset);
  };
  // Descending by Total, equal totals in their old order: a stable sort.
  std::vector<std::string> model = before;
  std::stable_sort(model.begin(), model.end(),
                   [&](const std::string& a, const std::string& b) { return total(a) > total(b); });
  FUZZ_CHECK(after == model);
}

void CheckTwits(Platform& platform, const std::string& bytes, const std::string& name) {
  // Starts as true so that a search which finds nothing has to clear it.
  bool twit = true;
  FUZZ_CHECK(IsTwit(platform, "C:\\BBS\\TWITLIST.DAT", name, &twit).ok());
  bool expected = false;
  for (const std::string& r : Records(bytes, TwitRecord::kSize)) {
    std::string t = Pascal(r, 35);
    // An entry of length zero matches no one, not even an empty caller name.
    expected |= !t.empty() && UpperCaseText(t) == UpperCaseText(name);
  }
  FUZZ_CHECK(twit == expected);
}

// Models an exemption as a case-blind substring test: an entry "carrier" exempts a previous line
// "Lost CARRIER". Only the first 40 characters of an entry count.
void CheckExempt(Run& run, const std::string& exempt, const std::string& previous) {
  bool expected = false;
  std::string haystack = UpperCaseText(previous);
  for (const std::string& line : fuzz::LogLines(exempt)) {
    std::string entry = UpperCaseText(line.substr(0, 40));
    // Empty entries are skipped because find() locates an empty string in any text, which would
    // exempt every line.
    expected |= !entry.empty() && haystack.find(entry) != std::string::npos;
  }
  FUZZ_CHECK(IsExempt(run, previous) == expected);
}

// The file is modelled as 4-byte checksums of upper-cased names. A known caller must leave it byte
// for byte unchanged.
void CheckNewUser(Run& run, const std::string& caller, const std::string& bytes) {
  fuzz::ScratchDrive& drive = fuzz::ScratchDrive::Get();
  uint8_t entry[4];
  EncodeFixed32(entry, TextCrc32(UpperCaseText(caller)));
  std::string crc(reinterpret_cast<const char*>(entry), 4);
  std::vector<std::string> seen = Records(bytes, 4);
  bool known = std::find(seen.begin(), seen.end(), crc) != seen.end();
  NewUserIndex index;
  WelcomeNewUser(run, index, caller, {});
  std::string after = drive.Read("BBS/NEWUSER.DAT");
  if (known) {
    FUZZ_CHECK(after == bytes);
  } else {
    // A new entry goes right after the last whole one, over any partial tail: a 10-byte file has
    // two entries, so the new one starts at byte 8 and the file ends at 12 bytes.
    size_t at = seen.size() * 4;
    FUZZ_CHECK(after.size() == std::max(bytes.size(), at + 4));
    FUZZ_CHECK(after.compare(0, at, bytes, 0, at) == 0 && after.compare(at, 4, crc) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 5);
  fuzz::FuzzRun fr;
  Run& run = fr.run();
  fuzz::ScratchDrive& drive = fr.drive();
  const std::string& name = parts[4];
  drive.Write("BBS/HANGMGR.DAT", parts[0]);
  drive.Write("BBS/TWITLIST.DAT", parts[1]);
  drive.Write("BBS/EXEMPT.DAT", parts[2]);
  drive.Write("BBS/NEWUSER.DAT", parts[3]);
  drive.Write("BBS/CARRIER.1", "Careful, %FIRSTNAME%: %CD% drops.\r");
  drive.Write("BBS/SECDROP.1", "Access lowered.\r");
  drive.Write("BBS/WELCOME.3", "Welcome to %BBSNAME%!\r");
  try {
    // Must come before the carrier drop, since it compares HANGMGR.DAT with the input bytes and
    // the drop may change them.
    CheckOffenders(run.platform, parts[0], name);
    CheckTwits(run.platform, parts[1], name);
    CheckExempt(run, parts[2], name);

    fr.OpenUsers(fuzz::SampleUsers());
    run.config.SetHangupTracking(1);
    run.config.SetHangupLimit(2);
    run.config.SetHangupSecurity(5);
    const std::string caller = CutText(name);
    // Read again here because the sort above has already rewritten the file.
    std::string hangmgr = drive.Read("BBS/HANGMGR.DAT");
    MacroContext left;
    CheckCarrierDrop(run, caller, "Lost Carrier", name, &left);
    std::string counted = drive.Read("BBS/HANGMGR.DAT");
    // The size stays the same, or grows to one record past the whole ones. The division rounds
    // down, so a partial tail is absorbed into the added record.
    FUZZ_CHECK(counted.size() == hangmgr.size() ||
               counted.size() ==
                   (hangmgr.size() / OffenderRecord::kSize + 1) * OffenderRecord::kSize);
    // Compares against the NEWUSER.DAT written at the start, so no earlier step may touch that
    // file.
    CheckNewUser(run, caller, parts[3]);
  } catch (const FatalError& e) {
    std::fprintf(stderr, "unexpected failure: %s\n", FatalReportLine(e.status).c_str());
    FUZZ_CHECK(false);
  }
  return 0;
}
