// DOS wildcard matching of one file name against a search mask, as find-first does it.
//
// Mask and name are each split at their last dot into a name part and an extension part,
// which are matched apart and without regard to case (ASCII letters). Within a part, `*`
// matches whatever remains of the part (characters after it in the mask are ignored, as
// DOS fills the rest of the field with `?`); `?` matches any one character or the end of
// the part, so "FILE?.TXT" matches FILE.TXT. A name without a dot has an empty
// extension: "*" and "*." match only names without one, "*.*" matches every name.
// Parts are compared without the 8.3 length limits, so long host names match sensibly.
#pragma once

#include <string_view>

namespace orv {

bool WildcardMatch(std::string_view mask, std::string_view name);

// True when the mask holds `*` or `?`.
bool HasWildcards(std::string_view mask);

}  // namespace orv
