// The checks and the mending of each format, on an area's files in memory (see
// diagnosis.h): Find* names every finding of files that hold no unfinished store, Mend*
// rebuilds what other files determine and says what it cannot explain.
#pragma once

#include <string>
#include <vector>

#include "tools/orvmsg/diagnosis.h"

namespace orv::orvmsg {

// The messages found, for the verdict line of a sound area.
struct FoundCounts {
  std::string text;
};

// Hudson: `board` is the identifier's, whose messages are counted beside the base's.
void FindHudson(const AreaFiles& files, int board, std::vector<Finding>* out, FoundCounts* counts);
// Empty when mended, else the damage that repair cannot explain.
std::string MendHudson(AreaFiles* files);

// JAM: `path` is the area's path and base name, which the findings name. The .JHR is
// among the files.
void FindJam(const AreaFiles& files, const std::string& path, std::vector<Finding>* out,
             FoundCounts* counts);
std::string MendJam(AreaFiles* files, const std::string& path);

// Names of the files each format reads.
extern const char* const kHudsonFiles[5];
extern const char* const kJamFiles[4];

}  // namespace orv::orvmsg
