// The files of one caller or inbound-mail bulletin output: its templates in the home
// directory and the bulletin file it writes. A missing template or a bulletin that
// cannot be created is reported on the console with its tones and stops the bulletin
// run (exit code 0); any other file failure is fatal.
#pragma once

#include <memory>
#include <string>

#include "maint/coded_bulletin.h"
#include "maint/run.h"

namespace orv {

// Reads HomeDir + name whole into *bytes. When it does not exist, shows
// " · <path> Doesn't Exist! Program Aborted." and an empty line, sounds the tones,
// pauses 2000 ms and returns false.
bool OpenTemplate(Run& run, const std::string& name, std::string* bytes);

// Creates the bulletin file empty (an existing one is truncated). When that fails,
// shows " ! Error occured creating <PATH>. Check path setup!", sounds the tones and
// returns null.
std::unique_ptr<BulletinWriter> CreateBulletin(Run& run, const std::string& path);

}  // namespace orv
