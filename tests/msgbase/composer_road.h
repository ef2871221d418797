// The composer's road, as the message base tests drive it on an open area, and reading a
// message's text back.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/message_base.h"

namespace orv::msgtest {

// Product id, body lines, an empty line, the tearline; then the header setters; then
// WriteMessage. `Post` has from, to, subject, body, is_private, date and time.
template <typename Post>
uint16_t PostLikeComposer(MessageBase& base, const Post& post) {
  base.StartMessage();
  base.WriteKludge("\x01PID: Orvane 1.00+");
  for (const std::string& line : post.body) base.WriteLine(line);
  base.WriteLine("");
  base.WriteLine("--- Orvane v1.00");
  base.SetFrom(post.from);
  base.SetTo(post.to);
  base.SetSubject(post.subject);
  base.SetPrivate(post.is_private);
  base.SetDate(post.date);
  base.SetTime(post.time);
  base.SetLocal(true);
  base.SetUnsent(true);
  return base.WriteMessage().code();
}

// The whole text of the current message, read character by character.
inline std::string ReadAllText(MessageBase& base) {
  base.StartText();
  std::string text;
  while (!base.EndOfText()) text.push_back(base.ReadChar());
  return text;
}

}  // namespace orv::msgtest
