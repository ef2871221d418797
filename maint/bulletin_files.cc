/*
 * Opens the input and output of a bulletin: OpenTemplate reads a whole template into memory, and
 * CreateBulletin makes the output file and wraps it in a writer. Both report the expected failure
 * on the console with tones and return false or null, which the caller must test before going on.
 */
#include "maint/bulletin_files.h"

#include <initializer_list>

#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/shown_path.h"
#include "common/text_routines.h"
#include "maint/progress.h"

namespace orv {
namespace {

// A tone sequence (500, 2000 and 1000 Hz or the like); the screen rings once for it,
// and each tone lasts its time as a pacing pause.
void SoundTones(Run& run, std::initializer_list<uint32_t> lengths_ms) {
  run.screen.Tones();
  for (uint32_t ms : lengths_ms) run.platform.Pause(ms);
}

}  // namespace

bool OpenTemplate(Run& run, const std::string& name, std::string* bytes) {
  const std::string path = run.home_dir + name;
  if (!FilePresent(run.platform, path)) {
    Show(run, " \xFA " + ShownPath(run.platform, path) + " Doesn't Exist! Program Aborted.");
    EndLine(run);
    SoundTones(run, {10, 10, 10});
    run.platform.Pause(2000);
    return false;
  }
  std::unique_ptr<File> file;
  // From here a failure is fatal, since the file was present a moment ago.
  Check(run.platform.Open(path, OpenMode::kReadOnly, &file));
  bytes->clear();
  char chunk[4096];
  // Starting at 1 only lets the loop begin; a short read does not end it, a read of 0 bytes does.
  for (uint32_t got = 1; got != 0;) {
    Check(file->Read(chunk, sizeof chunk, &got));
    bytes->append(chunk, got);
  }
  Check(file->Close());
  return true;
}

std::unique_ptr<BulletinWriter> CreateBulletin(Run& run, const std::string& path) {
  std::unique_ptr<File> file;
  if (!run.platform.Create(path, &file).ok()) {
    Show(run, " ! Error occured creating " + ShownPath(run.platform, UpperCaseText(path)) +
                  ". Check path setup!");
    SoundTones(run, {15, 15, 15});
    return nullptr;
  }
  return NewBulletinWriter(run, path, std::move(file));
}

}  // namespace orv
