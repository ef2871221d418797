// What a writer finds at the ends of a Hudson base before it appends, under the base
// lock: the base as the last complete store left it, the base plus the leftovers of one
// store that did not finish (a killed writer), or damage that no store leaves.
//
// Writers append the text, then the header, MSGTOIDX.BBS and MSGIDX.BBS records, and
// write MSGINFO.BBS last: a message is complete once HighMsg counts its number. So the
// leftovers of one store are text records beyond the last complete message's text, and
// at most one record more in each of the header and index files, numbered HighMsg + 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "msgbase/hudson_records.h"
#include "platform/platform.h"

namespace orv {

struct HudsonAppendView {
  uint32_t hdr_bytes = 0, idx_bytes = 0, to_idx_bytes = 0, txt_bytes = 0;
  hudson::MsgInfo info;
  // Record `n` of MSGHDR.BBS and of MSGIDX.BBS (n lies inside the file); false when it
  // cannot be read.
  std::function<bool(uint32_t n, hudson::MsgHeader* header)> header;
  std::function<bool(uint32_t n, uint8_t index[hudson::kIdxSize])> index;
};

struct HudsonAppendFinding {
  enum Kind { kSound, kIncomplete, kDamaged };
  Kind kind = kSound;
  // What is incomplete or damaged, naming the file ("MSGIDX.BBS: 5 records for 6
  // headers"); empty when sound.
  std::string what;
  // kIncomplete: the complete messages (records of the header and index files) and the
  // text records they use, to which the files are cut back, and the highest number the
  // unfinished store had already handed out (HighMsg is raised to it, so that no number
  // is given twice).
  uint32_t headers = 0;
  uint32_t text_records = 0;
  uint16_t high_msg = 0;
};

HudsonAppendFinding InspectHudsonAppends(const HudsonAppendView& view);

// A base whose HighMsg has reached the last number a message can have (0xFFFF marks a
// deleted message in MSGIDX.BBS) takes no message until it is renumbered. The line that
// says so and how to renumber, for the writer, the checks and repair alike.
bool HudsonNumbersUsedUp(const hudson::MsgInfo& info);
std::string HudsonNumbersUsedUpText(const hudson::MsgInfo& info);

// The base files read whole, for the checks of a base that is not open; a view of them
// (`info` must hold the whole counter record). The view reads from `files`, which must
// outlive it.
struct HudsonFileBytes {
  std::string info, hdr, idx, to_idx;
  uint32_t txt_bytes = 0;
};
HudsonAppendView ViewOf(const HudsonFileBytes& files);
// Reads the four files whole and the size of MSGTXT.BBS, read-only shared, from the base
// directory `dir` (ending in a backslash).
Status ReadHudsonFiles(Platform& platform, const std::string& dir, HudsonFileBytes* files);

}  // namespace orv
