/*
 * Loads the area's files and passes them to the append inspector for its format, reducing the
 * result to a flag and a text.
 */
#include "tools/orvmsg/unfinished_store.h"

#include "common/text_routines.h"
#include "msgbase/file_layer.h"
#include "msgbase/hudson_append_check.h"
#include "msgbase/jam_append_check.h"

namespace orv::orvmsg {

StoreFinding UnfinishedStore(Platform& platform, const std::string& area_id) {
  if (area_id.empty()) return {};
  if (area_id[0] == 'H' || area_id[0] == 'h') {
    // The path starts at the fifth character: "H001C:\BBS" gives "C:\BBS"; four characters or
    // fewer give an empty one.
    const std::string dir = WithBackslash(area_id.size() > 4 ? area_id.substr(4, 128) : "");
    HudsonFileBytes files;
    if (!ReadHudsonFiles(platform, dir, &files).ok() || files.info.size() != hudson::kInfoSize) {
      return {};
    }
    const HudsonAppendFinding found = InspectHudsonAppends(ViewOf(files));
    return {found.kind == HudsonAppendFinding::kIncomplete, found.what};
  }
  const std::string path = area_id.substr(1, 124);
  std::string jhr, jdx;
  const int32_t jdt = FileSizeByName(platform, path + ".JDT");
  // The negative size must be caught before the cast below, which would turn -1 into 4294967295.
  if (jdt < 0 || !ReadWholeFile(platform, path + ".JHR", &jhr).ok() ||
      !ReadWholeFile(platform, path + ".JDX", &jdx).ok()) {
    return {};
  }
  const JamAppendFinding found = InspectJamAppends(jhr, jdx, static_cast<uint32_t>(jdt));
  return {found.kind == JamAppendFinding::kIncomplete, found.what};
}

}  // namespace orv::orvmsg
