/*
 * Reads an area's files into a map and works on copies of it: `before` stays as read, `now` has
 * the unfinished store taken back, and `mended` is `now` after the format's Mend routine. Diagnose
 * runs these steps in order, and both Hudson and JAM areas pass through the same sequence. The
 * helpers report through the shared Diagnosis, where Load and TakeBack set `refused` and TakeBack
 * may also set `verdict`, so Diagnose has to look at it before going on.
 */
#include "tools/orvmsg/diagnosis.h"

#include <algorithm>

#include "msgbase/file_layer.h"
#include "msgbase/hudson_append_check.h"
#include "msgbase/hudson_take_back.h"
#include "msgbase/jam_take_back.h"
#include "msgbase/store_files.h"
#include "tools/orvmsg/area_check.h"
#include "tools/orvmsg/format_checks.h"

namespace orv::orvmsg {
namespace {

// Notes, warnings and an incomplete store do not count, so an area that has only these never
// reaches mending.
bool AnyDamage(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.kind == Finding::kDamage; });
}

// Reads the files that exist; false (d->refused set) when one cannot be read.
bool Load(Platform& platform, const std::string& prefix, const std::vector<std::string>& names,
          Diagnosis* d) {
  for (const std::string& name : names) {
    // A missing file gets no entry in `before`, while an empty one gets an empty string; later
    // steps tell the two apart by count().
    if (!FileExists(platform, prefix + name)) continue;
    std::string bytes;
    if (Status st = ReadWholeFile(platform, prefix + name, &bytes); !st.ok()) {
      d->refused = InWords(st, prefix + name);
      return false;
    }
    d->before[name] = bytes;
  }
  return true;
}

// The take-back of the writers, on the files in memory: the findings it makes, and the
// files after it in `now`. `refused` gets what the take-back refuses.
bool TakeBack(Platform& platform, bool hudson, Diagnosis* d, AreaFiles* now, std::string* refused) {
  StoreFilesInMemory memory(platform, d->prefix);
  const AreaFiles& f = d->before;
  std::string what;
  bool taken = false;
  if (hudson) {
    // The at() calls below throw on a missing name. Leaving here loses nothing, since FindHudson
    // reports the missing file as damage, and likewise a MSGINFO.BBS of the wrong size.
    for (const char* name : kHudsonFiles) {
      if (!f.count(name)) return false;
    }
    if (f.at("MSGINFO.BBS").size() != hudson::kInfoSize) return false;
    const HudsonFileBytes bytes{f.at("MSGINFO.BBS"), f.at("MSGHDR.BBS"), f.at("MSGIDX.BBS"),
                                f.at("MSGTOIDX.BBS"),
                                static_cast<uint32_t>(f.at("MSGTXT.BBS").size())};
    const HudsonTakeBack back = TakeBackHudsonStore(ViewOf(bytes), memory);
    // A failure leaves `taken` false, so the return value is the same as for nothing to take back;
    // only the verdict tells the caller.
    if (back.kind == HudsonTakeBack::kFailed) {
      d->refused = InWords(back.status, d->prefix);
      d->verdict = Diagnosis::kUnreadable;
    }
    if (back.kind == HudsonTakeBack::kRefused) *refused = back.what;
    taken = back.kind == HudsonTakeBack::kTakenBack;
    what = back.what;
  } else {
    // .JHR needs no test, because Diagnose has already returned when it is missing.
    if (!f.count(".JDX") || !f.count(".JDT")) return false;
    const JamTakeBack back = TakeBackJamStore(f.at(".JHR"), f.at(".JDX"),
                                              static_cast<uint32_t>(f.at(".JDT").size()), memory);
    if (back.kind == JamTakeBack::kFailed) {
      d->refused = InWords(back.status, d->prefix);
      d->verdict = Diagnosis::kUnreadable;
    }
    if (back.kind == JamTakeBack::kRefused) *refused = d->prefix + back.what;
    taken = back.kind == JamTakeBack::kTakenBack;
    what = back.what;
  }
  if (!taken) return false;
  // Only the changed files are laid over the copy; `before` keeps the bytes as read.
  for (const auto& [name, bytes] : memory.changed) (*now)[name] = bytes;
  d->findings.push_back({Finding::kIncomplete, what});
  return true;
}

void Find(bool hudson, const AreaFiles& files, int board, const std::string& prefix,
          std::vector<Finding>* out, FoundCounts* counts) {
  if (hudson) {
    FindHudson(files, board, out, counts);
  } else {
    FindJam(files, prefix, out, counts);
  }
}

}  // namespace

Diagnosis Diagnose(Platform& platform, const std::string& id) {
  Diagnosis d;
  const AreaPlace place = PlaceOf(id);
  d.prefix = place.where;
  std::vector<std::string> names;
  if (place.hudson) {
    names.assign(std::begin(kHudsonFiles), std::end(kHudsonFiles));
    // The export lists go with a store that the take-back takes back.
    names.insert(names.end(), {"ECHOMAIL.BBS", "NETMAIL.BBS"});
  } else {
    names.assign(std::begin(kJamFiles), std::end(kJamFiles));
  }
  if (!Load(platform, d.prefix, names, &d)) {
    d.verdict = Diagnosis::kUnreadable;
    return d;
  }
  // A Hudson base whose files hold nothing is a creation stopped part-way: no base yet,
  // as for the writers, which make it anew.
  const bool none =
      place.hudson
          ? std::all_of(std::begin(kHudsonFiles), std::end(kHudsonFiles),
                        [&](const char* n) { return !d.before.count(n) || d.before.at(n).empty(); })
          : !d.before.count(".JHR");
  // The export lists do not count here, so a directory with nothing but ECHOMAIL.BBS holds no
  // base. An empty .JHR does count as an area, and FindJam then calls it damaged.
  if (none) {
    d.refused = place.hudson ? "no Hudson message base in " + d.prefix
                             : "no such area (" + d.prefix + ".JHR not found)";
    d.verdict = Diagnosis::kUnreadable;
    return d;
  }
  // The board is the three characters after the first: "007" there gives 7. stoi throws on
  // anything but a number, hence the need for a checked identifier.
  const int board = place.hudson ? std::stoi(id.substr(1, 3)) : 0;
  AreaFiles now = d.before;
  std::string take_back_refused;
  const bool taken = TakeBack(platform, place.hudson, &d, &now, &take_back_refused);
  if (d.verdict == Diagnosis::kUnreadable) return d;
  FoundCounts counts;
  Find(place.hudson, now, board, d.prefix, &d.findings, &counts);
  d.counts = counts.text;
  // A refused take-back becomes a finding only when the checks found no damage of their own;
  // without it the area would pass as sound.
  if (!take_back_refused.empty() && !AnyDamage(d.findings)) {
    d.findings.push_back({Finding::kDamage, take_back_refused});
  }
  d.after = now;
  if (!AnyDamage(d.findings)) {
    d.verdict = taken ? Diagnosis::kIncomplete : Diagnosis::kSound;
    return d;
  }
  AreaFiles mended = now;
  std::string why = place.hudson ? MendHudson(&mended) : MendJam(&mended, d.prefix);
  if (why.empty()) {
    // The mended files must pass every check, the writers' included.
    std::vector<Finding> left;
    FoundCounts ignored;
    // The second run fills lists of its own, so the findings and counts shown still describe the
    // area before mending.
    Find(place.hudson, mended, board, d.prefix, &left, &ignored);
    for (const Finding& f : left) {
      // Notes and warnings may stay: MendJam makes no .JLR, so the warning about a missing one is
      // still there after a good mend.
      if (f.kind == Finding::kDamage || f.kind == Finding::kIncomplete) {
        why = f.what;
        break;
      }
    }
  }
  if (!why.empty()) {
    d.verdict = Diagnosis::kRefused;
    d.refused = why;
    // A refusal drops the take-back too, leaving every file as it was read.
    d.after = d.before;
    return d;
  }
  d.verdict = Diagnosis::kMendable;
  d.after = mended;
  return d;
}

}  // namespace orv::orvmsg
