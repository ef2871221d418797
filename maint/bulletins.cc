#include "maint/bulletins.h"

#include <memory>
#include <string>

#include "common/fatal_error.h"
#include "maint/bulletin_files.h"
#include "maint/bulletin_listing.h"
#include "maint/bulletin_template.h"
#include "maint/progress.h"

namespace orv {
namespace {

struct BulletinSetup {
  BulletinKind kind;
  const char* title;       // the first progress line
  const char* opening;     // the line shown while the history file is opened
  InboundHistory history;  // the file and its format (callers: LASTCALL.BBS)
  const char* prefix;      // of the template names: prefix + "TOP" + ".ANS" ...
  bool ansi, ascii;
  std::string ansi_file, ascii_file;
};

void Expand(Run& run, BulletinKind kind, const std::string& template_bytes,
            const BulletinRecords& left, BulletinWriter& out) {
  std::string text;
  ExpandTemplate(kind, template_bytes, {run.config, left.call, left.inbound, left.list_number},
                 &text);
  out.Write(text);
}

// Reads the history file from its first record into the record of its kind and writes
// the middle template for each entry listed.
void ListEntries(Run& run, BulletinKind kind, InboundFormat format, HistoryFile& history,
                 const std::string& middle, BulletinWriter& out, BulletinRecords* left) {
  left->list_number = 1;
  for (uint32_t k = 0; k < history.Count(); ++k) {
    bool listed = false;
    if (kind == BulletinKind::kCallers) {
      Check(history.Read(k, &left->call));
      listed = CallListed(run.config, &left->call);
    } else {
      Check(ReadInboundEntry(history, format, k, &left->inbound));
      listed = InboundListed(left->inbound, run.platform.Now());
    }
    if (!listed) continue;
    Expand(run, kind, middle, *left, out);
    ++left->list_number;
  }
}

// One output: top, listed entries, bottom. A stop after the bulletin was created leaves
// what it holds so far.
bool MakeOutput(Run& run, const BulletinSetup& setup, const std::string& extension,
                const std::string& output, HistoryFile& history, BulletinRecords* left) {
  const std::string prefix = setup.prefix;
  std::string template_bytes;
  if (!OpenTemplate(run, prefix + "TOP" + extension, &template_bytes)) return false;
  std::unique_ptr<BulletinWriter> out = CreateBulletin(run, output);
  if (out == nullptr) return false;
  Expand(run, setup.kind, template_bytes, *left, *out);
  if (!OpenTemplate(run, prefix + "MIDDLE" + extension, &template_bytes)) {
    out->Close();
    return false;
  }
  ListEntries(run, setup.kind, setup.history.format, history, template_bytes, *out, left);
  if (!OpenTemplate(run, prefix + "BOTTOM" + extension, &template_bytes)) {
    out->Close();
    return false;
  }
  Expand(run, setup.kind, template_bytes, *left, *out);
  out->Close();
  return true;
}

bool MakeBulletin(Run& run, const BulletinSetup& setup, BulletinRecords* left) {
  Show(run, setup.title);
  Show(run, setup.opening);
  HistoryFile history;
  Check(history.Open(run.platform, setup.history.path, setup.history.record_size));
  Show(run, " \xFA Opening Template Files ... ");
  if (setup.ansi) {
    Show(run, " \xFA Creating ANSi Bulletin ... ");
    if (!MakeOutput(run, setup, ".ANS", setup.ansi_file, history, left)) return false;
  }
  if (setup.ascii) {
    Show(run, " \xFA Creating ASCii Bulletin ... ");
    if (!MakeOutput(run, setup, ".ASC", setup.ascii_file, history, left)) return false;
  }
  Show(run, " \xFA Closing Files ... ");
  Check(history.Close());
  Show(run, " \xFA All Done!");
  return true;
}

}  // namespace

bool MakeCallerBulletin(Run& run, BulletinRecords* left) {
  const ConfigRecord& c = run.config;
  return MakeBulletin(
      run,
      {BulletinKind::kCallers,
       " \xFE Generating Today's Callers Bulletin",
       " \xFA Opening RemoteAccess Datafiles ... ",
       {InboundFormat::kFrontDoor, c.RaPath() + "LASTCALL.BBS", {}, CallRecord::kSize},
       "RA",
       c.CreateCallerAnsi() != 0,
       c.CreateCallerAscii() != 0,
       c.CallerAnsiFile(),
       c.CallerAsciiFile()},
      left);
}

bool MakeInboundBulletin(Run& run, BulletinRecords* left) {
  const ConfigRecord& c = run.config;
  InboundHistory history = FindInboundHistory(run.platform, c);
  const char* opening = history.format == InboundFormat::kBinkd
                            ? " \xFA Opening binkd Datafiles ... "
                            : " \xFA Opening FrontDoor Datafiles ... ";
  return MakeBulletin(run,
                      {BulletinKind::kInbound, " \xFE Generating Inbound Mail Bulletin", opening,
                       std::move(history), "FD", c.CreateMailAnsi() != 0, c.CreateMailAscii() != 0,
                       c.MailAnsiFile(), c.MailAsciiFile()},
                      left);
}

}  // namespace orv
