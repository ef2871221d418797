// The abstract message base: one interface over the Hudson base (up to 200 boards in
// one set of files) and JAM areas (four files per area), and area selection, which
// turns an area identifier into an open object of the right kind.
//
// Failures are Statuses naming the file and operation; their codes are DOS error codes
// or codes of the implementation. Texts are CP437 bytes. Message numbers are 32-bit signed; board
// numbers, costs and Hudson reply links 16-bit.
//
// The composer's road: OpenArea, StartMessage, WriteKludge (product id), WriteLine per
// body line, SetFrom, SetTo, SetSubject, SetPrivate, SetDate, SetTime, SetLocal,
// SetUnsent, WriteMessage, CloseArea. Header setters may come after the text, so an
// implementation keeps header values and text apart until WriteMessage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "msgbase/file_layer.h"
#include "msgbase/jam_area_marks.h"
#include "msgbase/net_address.h"
#include "platform/platform.h"

namespace orv {

class MessageBase {
 public:
  // Releases the object's buffers; does not close the files cleanly (use Close).
  virtual ~MessageBase() = default;

  // Each operation below says what it gives on failure and what it leaves behind.
  // Setters and readers of the message never fail: they work on the object's memory.

  // --- the area ---
  // Binds the object to the area named by the text after the type letter of an AreaId;
  // never fails (a path that cannot be used is refused by Open).
  virtual void SetPath(const std::string& path) = 0;
  // Opens the area (Hudson creates a base that has none of its files; JAM never
  // creates). On failure the status names the file and every file is closed again.
  virtual Status Open() = 0;
  // Closes the area's files; the first failure, OK when nothing was open. The files are
  // closed and a lock held through them released in every case.
  virtual Status Close() = 0;
  // Creates the area's files empty (the numbers are ignored) and closes them; on failure
  // Hudson removes what it made, JAM leaves what was written.
  virtual Status Create(uint16_t max_msgs, uint16_t max_days) = 0;
  // The area has files on disk (Hudson: any of its five base files, so an incomplete
  // base counts; JAM: the .JHR). Formats without such a test answer false.
  virtual bool Exists() { return false; }
  // Takes the base's lock and re-reads its counters; OK when locked (also when it
  // already was). On failure nothing is held.
  virtual Status Lock() = 0;
  // Writes the counters back and releases the lock; OK when nothing was locked. The lock
  // is released even when writing the counters fails.
  virtual Status Unlock() = 0;

  // --- header of the message being built (never fail; only the object changes) ---
  virtual void SetDest(const NetAddress& address) = 0;
  virtual void SetOrig(const NetAddress& address) = 0;
  virtual void SetFrom(const std::string& name) = 0;
  virtual void SetTo(const std::string& name) = 0;
  virtual void SetSubject(const std::string& subject) = 0;
  virtual void SetCost(uint16_t cost) = 0;
  virtual void SetReplyTo(int32_t number) = 0;
  virtual void SetNextReply(int32_t number) = 0;
  // "MM-DD-YY".
  virtual void SetDate(const std::string& date) = 0;
  // "hh:mm"; a longer text is cut to 5 characters.
  virtual void SetTime(const std::string& time) = 0;
  virtual void SetLocal(bool on) = 0;
  virtual void SetReceived(bool on) = 0;
  virtual void SetPrivate(bool on) = 0;
  virtual void SetCrash(bool on) = 0;
  virtual void SetKillSent(bool on) = 0;
  virtual void SetSent(bool on) = 0;
  virtual void SetFileAttach(bool on) = 0;
  virtual void SetReceiptRequest(bool on) = 0;
  virtual void SetAuditRequest(bool on) = 0;
  virtual void SetIsReceipt(bool on) = 0;
  virtual void SetFileRequest(bool on) = 0;

  // --- text of the message being built ---
  // WriteChar for each character.
  virtual void WriteText(const std::string& text) {
    for (char c : text) WriteChar(c);
  }
  // Appends one character to the message text; never fails. Text beyond what the
  // format holds (Hudson: 64 records) is dropped.
  virtual void WriteChar(char c) = 0;
  // WriteText, then a carriage return.
  virtual void WriteLine(const std::string& text) {
    WriteText(text);
    WriteChar('\r');
  }
  // A control line (may begin with Ctrl-A). By default an ordinary text line.
  virtual void WriteKludge(const std::string& text) { WriteLine(text); }
  // Stores the message under the base's lock; the object stays open. On failure the
  // message is not in the base, the counters are unchanged and no lock taken here is
  // left held.
  virtual Status WriteMessage() = 0;

  // --- reading the current message (a failed read gives empty text, see ReadHeader) ---
  // The next character of the text; 0 at its end.
  virtual char ReadChar() = 0;
  virtual bool EndOfText() = 0;
  // The next line of at most max_length characters, broken after the last space before
  // the maximum when the line is longer; empty at the end of the text.
  virtual void ReadWrapped(std::string* text, size_t max_length) = 0;
  // Writing: characters were written since the last carriage return. Reading: the
  // current line continues past what was returned.
  virtual bool LineOpen() { return line_open_; }
  // The header fields of the message read or being built; empty texts and zeros when
  // its header could not be read.
  virtual std::string GetFrom() = 0;
  virtual std::string GetTo() = 0;
  virtual std::string GetSubject() = 0;
  virtual uint16_t GetCost() = 0;
  virtual std::string GetDate() = 0;
  virtual std::string GetTime() = 0;
  virtual int32_t GetReplyTo() = 0;
  virtual int32_t GetNextReply() = 0;
  virtual int32_t GetMsgNumber() = 0;
  virtual NetAddress GetOrig() = 0;
  virtual NetAddress GetDest() = 0;
  virtual bool IsLocal() = 0;
  virtual bool IsCrash() = 0;
  virtual bool IsKillSent() = 0;
  virtual bool IsSent() = 0;
  virtual bool IsFileAttach() = 0;
  virtual bool IsReceiptRequest() = 0;
  virtual bool IsAuditRequest() = 0;
  virtual bool IsReceipt() = 0;
  virtual bool IsFileRequest() = 0;
  virtual bool IsReceived() = 0;
  virtual bool IsPrivate() = 0;
  virtual bool IsDeleted() = 0;
  virtual bool IsUnsent() = 0;

  // --- position and seeking (no failures: a search that cannot read finds nothing) ---
  // The current message's position (Hudson: index record; JAM: message number).
  virtual int32_t GetPosition() = 0;
  // Moves to a position as GetPosition gave it; nothing is read.
  virtual void SetPosition(int32_t position) = 0;
  // Reads the header at the current position. A failure leaves an empty header, its
  // status kept by the format (ReadError, Error).
  virtual void ReadHeader() = 0;
  // Starts reading the current message's text; a failure reads as a shorter or empty
  // text.
  virtual void StartText() = 0;
  // Clears the header and text for a new message; never fails.
  virtual void StartMessage() = 0;
  // The first message numbered `number` or above; SeekFound false when there is none.
  virtual void SeekFirst(int32_t number) = 0;
  // The next message; SeekFound false past the last.
  virtual void SeekNext() = 0;
  // The previous message; SeekFound false before the first.
  virtual void SeekPrior() = 0;
  virtual bool SeekFound() = 0;
  // The first unreceived message to either name (case ignored); SeekToFound false when
  // there is none or the index cannot be read.
  virtual void SeekFirstTo(const std::string& name, const std::string& second_name) = 0;
  // The next one of that search.
  virtual void SeekNextTo() = 0;
  virtual bool SeekToFound() = 0;
  // The highest message number; 0 or less when the base cannot tell.
  virtual int32_t GetHighMsgNumber() = 0;
  // 0 local, 1 echo, 2 net; kept for WriteMessage.
  virtual void SetMailType(uint8_t type) = 0;
  // The board of the current message (0 where the format has none).
  virtual uint16_t GetBoard() = 0;
  // Writes the current header back in place. On failure the status names the file; a
  // Hudson base may then hold the header without its index entries updated.
  virtual Status RewriteHeader() = 0;
  // Marks the current message deleted and lowers the counters. On failure the message
  // stays as it was as far as its files could be kept; no lock taken here stays held.
  virtual Status DeleteMessage() = 0;
  virtual void SetUnsent(bool on) = 0;
  // The number of messages as the base's counters say; 0 when they cannot be read.
  virtual int32_t GetMessageCount() = 0;
  // The user's last-read message; 0 when unknown, unreadable or out of range.
  virtual int32_t GetLastRead(int32_t user) = 0;
  // Records the user's last-read message; a failure is not reported (JAM keeps it in
  // Error()) and never touches another user's record.
  virtual void SetLastRead(int32_t user, int32_t number) = 0;
  // The number shown to users; by default the message number.
  virtual int32_t GetDisplayNumber() { return GetMsgNumber(); }
  // The reading position within the text, to be given back to SetTextPosition.
  virtual int32_t GetTextPosition() = 0;
  virtual void SetTextPosition(int32_t position) = 0;

  // --- the store's lock and its failures ---
  // Lock attempts of the stores that follow (kRetryCount, some 15 s, by default).
  void SetLockAttempts(int attempts) { lock_attempts_ = attempts < 1 ? 1 : attempts; }
  // Why the last WriteMessage stored nothing, naming the lock or the damage; empty after
  // a success and where the status alone tells.
  const std::string& FailureCause() const { return failure_cause_; }
  // The last WriteMessage gave up because another program kept the base's lock.
  bool LockWasHeld() const { return lock_held_; }

 protected:
  // Records the cause of a lock that could not be taken on the DOS file `path`.
  void LockFailed(const std::string& path, uint16_t code);

  bool line_open_ = false;
  int lock_attempts_ = kRetryCount;
  std::string failure_cause_;
  bool lock_held_ = false;
};

// The two formats. Never null (allocation failure ends the program on the host).
std::unique_ptr<MessageBase> NewHudsonMessageBase(Platform& platform);
// A JAM area keeps in `jam_marks` (when given; see jam_area_marks.h) how this process
// left it, for the next object that stores into it.
std::unique_ptr<MessageBase> NewJamMessageBase(Platform& platform,
                                               JamAreaMarks* jam_marks = nullptr);

// The object of the identifier's format with its path set, not yet open, so that its
// lock attempts can be set before Open (a Hudson base made by Open takes its lock);
// empty for an unknown type letter. After a failed Open, FailureCause and LockWasHeld
// tell a lock that was not had.
std::unique_ptr<MessageBase> NewArea(Platform& platform, const std::string& area_id,
                                     JamAreaMarks* jam_marks = nullptr);
// Area selection. The first character of the identifier picks the format ("H" Hudson,
// "J" JAM, either case); characters 2 to 129 go to SetPath; then Open. OK when the area
// is open; on any failure *area is left empty (an unknown type letter is 1, invalid
// function, naming the identifier).
Status OpenArea(Platform& platform, std::unique_ptr<MessageBase>* area, const std::string& area_id,
                JamAreaMarks* jam_marks = nullptr);
// Close, destroy, empty. 6 (invalid handle) when *area was empty; *area is empty after.
Status CloseArea(std::unique_ptr<MessageBase>* area);
// Destroys the object without closing it and empties *area.
void DisposeArea(std::unique_ptr<MessageBase>* area);

}  // namespace orv
