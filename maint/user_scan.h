// The pass over USERS.BBS of a maintenance run: for every active user the twit test,
// the access upgrades by uploads and by messages posted, and the birthday step; then
// the lists, the node log pass, the backups and the end of the run.
#pragma once

#include <cstdint>
#include <vector>

#include "common/data_records.h"
#include "maint/macro_context.h"
#include "maint/run.h"

namespace orv {

// The two kinds of access upgrade.
enum class UpgradeKind { kUploads, kPosts };

// The whole pass and everything after it, up to FinishRun.
void RunUserScan(Run& run);

// Applies the rules of the kind's table (ORVANE.U-L or ORVANE.MSG, as read) to the record
// in the buffer, which is record number `record`: every rule in file order, each seeing
// the level an earlier one set; a rule with target 0 is an empty slot. `left` holds what
// the thank-you macros show besides the rule's target. Returns the target of the last
// rule (left.target for an empty table).
uint16_t ApplyRuleTable(Run& run, UpgradeKind kind, const std::vector<UpgradeRule>& rules,
                        uint32_t record, const MacroContext& left);

// Applies the rule to the record in the buffer (record number `record`): new level,
// comment when empty, log and console lines, thank-you message when its template exists
// (%MSGS% and %KBYTES% the rule's target, the other macros from `left`), record
// rewritten.
void ApplyUpgradeRule(Run& run, UpgradeKind kind, const UpgradeRule& rule, uint32_t record,
                      const MacroContext& left);

}  // namespace orv
