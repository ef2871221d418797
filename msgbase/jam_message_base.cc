#include "msgbase/message_base.h"

namespace orv {

// Placeholder until the JAM area object lands: no object yet, so OpenArea reports the
// area as not open.
std::unique_ptr<MessageBase> NewJamMessageBase(Platform& platform) { return nullptr; }

}  // namespace orv
