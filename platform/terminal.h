// Connects the screen model to the process's terminal or standard output.
//
// With a terminal of at least 80 x 25 on standard output, a renderer shows the model
// (CP437 shown as Unicode, the 16 colours, bright backgrounds when blink is off, the
// cursor, palette changes where the terminal can make them) and redraws only what
// changed; keys are decoded into DOS key codes. Otherwise the plain renderer writes each
// console line as UTF-8 text when it is ended (an unfinished line when the session
// finishes), with no escape sequences, and leaves pictures out. No byte of the model ever
// reaches the output as a control character.
#pragma once

#include <memory>
#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace orv {

// A session observes the screen it was attached to, which must outlive it. The terminal
// session shows every change as it happens and brings the terminal up to date before it
// looks for a key, so direct video writes are shown by the next Present() or key read.
class ConsoleSession {
 public:
  virtual ~ConsoleSession() = default;  // finishes the session (as Finish)
  // True when the model is shown on a terminal (full screen).
  virtual bool IsTerminal() const = 0;
  // Keys from the terminal; null in plain mode.
  virtual Keyboard* keyboard() = 0;
  // Hands the terminal to a child program (normal mode, cursor shown) and takes it back,
  // redrawing the whole model.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Writes an unfinished line (plain) or restores the terminal (terminal). Idempotent.
  virtual void Finish() = 0;
};

// ORVANE: a terminal session when standard output is a terminal of at least 80 x 25,
// otherwise plain text on standard output.
std::unique_ptr<ConsoleSession> AttachConsole(Screen* screen);

// ORVSETUP: a terminal session, or null with *why_not explaining (no terminal, too small).
std::unique_ptr<ConsoleSession> AttachTerminal(Screen* screen, std::string* why_not);

// Plain-text renderer onto any file descriptor (used by AttachConsole and by tests).
std::unique_ptr<ConsoleSession> AttachPlain(Screen* screen, int fd);

// True when standard output and standard error are one file (both to cron's mail, the
// journal or one log file), so that a line meant for both is written once.
bool OutputAndErrorAreOneFile();

// Restores the terminal if a terminal session is active; safe to call from a fatal
// error path or a signal handler.
void RestoreTerminalNow();

}  // namespace orv
