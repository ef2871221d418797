// The pass over USERS.BBS of a maintenance run: for every active user the twit test,
// the access upgrades by uploads and by messages posted, and the birthday step; then
// the lists, the node log pass, the backups and the end of the run.
#pragma once

#include "maint/run.h"

namespace orv {

// The two kinds of access upgrade.
enum class UpgradeKind { kUploads, kPosts };

// The whole pass and everything after it, up to FinishRun.
void RunUserScan(Run& run);

// Runs the kind's rule table (ORVANE.U-L or ORVANE.MSG) over the record in the buffer,
// at run.record_number: every rule in file order, each seeing the level an earlier one
// set.
void RunRuleTable(Run& run, UpgradeKind kind);

// Applies run.rule to the record in the buffer: new level, comment when empty, log and
// console lines, thank-you message when its template exists, record rewritten.
void ApplyUpgradeRule(Run& run, UpgradeKind kind);

}  // namespace orv
