// The abstract message base: one interface over the Hudson base (up to 200 boards in
// one set of files) and JAM areas (four files per area), and area selection, which
// turns an area identifier into an open object of the right kind.
//
// Statuses are 16-bit: 0 success, otherwise a DOS error code or a code of the
// implementation. Texts are CP437 bytes. Message numbers are 32-bit signed; board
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

#include "msgbase/net_address.h"
#include "platform/platform.h"

namespace orv {

class MessageBase {
 public:
  // Releases the object's buffers; does not close the files cleanly (use Close).
  virtual ~MessageBase() = default;

  // --- the area ---
  // Binds the object to the area named by the text after the type letter of an AreaId.
  virtual void SetPath(const std::string& path) = 0;
  // Opens the area (Hudson creates a missing base; JAM never creates). 0 when open.
  virtual uint16_t Open() = 0;
  // Closes the area's files; the first error, 0 when nothing was open.
  virtual uint16_t Close() = 0;
  // Creates the area's files empty (the numbers are ignored).
  virtual uint16_t Create(uint16_t max_msgs, uint16_t max_days) = 0;
  // The area's files exist. Formats without such a test answer false.
  virtual bool Exists() { return false; }
  // Takes the base's lock and re-reads its counters; true when locked (also when it
  // already was).
  virtual bool Lock() = 0;
  // Writes the counters back and releases the lock; true when the unlock succeeded or
  // nothing was locked.
  virtual bool Unlock() = 0;

  // --- header of the message being built ---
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
  // Appends one character to the message text.
  virtual void WriteChar(char c) = 0;
  // WriteText, then a carriage return.
  virtual void WriteLine(const std::string& text) {
    WriteText(text);
    WriteChar('\r');
  }
  // A control line (may begin with Ctrl-A). By default an ordinary text line.
  virtual void WriteKludge(const std::string& text) { WriteLine(text); }
  // Stores the message under the base's lock; the object stays open.
  virtual uint16_t WriteMessage() = 0;

  // --- reading the current message ---
  virtual char ReadChar() = 0;
  virtual bool EndOfText() = 0;
  // The next line of at most max_length characters, broken after the last space before
  // the maximum when the line is longer.
  virtual void ReadWrapped(std::string* text, size_t max_length) = 0;
  // Writing: characters were written since the last carriage return. Reading: the
  // current line continues past what was returned.
  virtual bool LineOpen() { return line_open_; }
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

  // --- position and seeking ---
  virtual int32_t GetPosition() = 0;
  virtual void SetPosition(int32_t position) = 0;
  virtual void ReadHeader() = 0;
  virtual void StartText() = 0;
  // Clears the header for a new message.
  virtual void StartMessage() = 0;
  virtual void SeekFirst(int32_t number) = 0;
  virtual void SeekNext() = 0;
  virtual void SeekPrior() = 0;
  virtual bool SeekFound() = 0;
  virtual void SeekFirstTo(const std::string& name, const std::string& second_name) = 0;
  virtual void SeekNextTo() = 0;
  virtual bool SeekToFound() = 0;
  virtual int32_t GetHighMsgNumber() = 0;
  // 0 local, 1 echo, 2 net; kept for WriteMessage.
  virtual void SetMailType(uint8_t type) = 0;
  virtual uint16_t GetBoard() = 0;
  virtual uint16_t RewriteHeader() = 0;
  virtual uint16_t DeleteMessage() = 0;
  virtual void SetUnsent(bool on) = 0;
  virtual int32_t GetMessageCount() = 0;
  virtual int32_t GetLastRead(int32_t user) = 0;
  virtual void SetLastRead(int32_t user, int32_t number) = 0;
  virtual int32_t GetDisplayNumber() { return GetMsgNumber(); }
  virtual int32_t GetTextPosition() = 0;
  virtual void SetTextPosition(int32_t position) = 0;

 protected:
  bool line_open_ = false;
};

// The two formats. Never null (allocation failure ends the program on the host).
std::unique_ptr<MessageBase> NewHudsonMessageBase(Platform& platform);
std::unique_ptr<MessageBase> NewJamMessageBase(Platform& platform);

// Area selection. The first character of the identifier picks the format ("H" Hudson,
// "J" JAM, either case); characters 2 to 129 go to SetPath; then Open. True when the
// area is open; on any failure *area is left empty.
bool OpenArea(Platform& platform, std::unique_ptr<MessageBase>* area, const std::string& area_id);
// Close, destroy, empty. False when *area was empty or Close failed.
bool CloseArea(std::unique_ptr<MessageBase>* area);
// Destroys the object without closing it and empties *area.
void DisposeArea(std::unique_ptr<MessageBase>* area);

}  // namespace orv
