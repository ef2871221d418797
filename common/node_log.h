// RemoteAccess node system logs: where each node's log is, the line forms the watchdogs
// recognise, the texts taken from them, and a line reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace orv {

// The system log path with every "*N" (either case) replaced by the node number in
// decimal: D:\RA\NODE*N\RA*N.LOG for node 12 is D:\RA\NODE12\RA12.LOG.
std::string NodeLogPath(const std::string& system_log_path, unsigned node);

// The line forms, each sought anywhere in the line.
bool IsCallStart(std::string_view line);  // "on-line", exact case
// Where the first "on-line" of the line begins, npos when it has none.
size_t CallStartAt(std::string_view line);
bool IsIncorrectPassword(std::string_view line);  // "Incorrect password :", any case
bool IsExceededMaximum(std::string_view line);    // "EXCEEDED MAXIMUM", any case
bool IsSecurityLevel(std::string_view line);      // "SECURITY LEVEL", any case
bool IsLostCarrier(std::string_view line);        // "Lost Carrier", any case
bool IsNewUserCompleted(std::string_view line);   // "Completed new-user procedure", any case

// The forms of a line inside a call that the call loop acts on, found in one look at
// the line: bits of kIncorrectPasswordForm, kLostCarrierForm and kNewUserForm, each set
// exactly when the matching recogniser above holds.
inline constexpr unsigned kIncorrectPasswordForm = 1, kLostCarrierForm = 2, kNewUserForm = 4;
// Most lines hold the anchor (two neighbouring bytes that the search for a phrase starts
// from) of none of the three, which one look at the line tells, made apart from the
// search so that it is a short call of its own; the phrases are sought only in a line
// that holds one.
bool HoldsCallLineAnchor(std::string_view line);
unsigned AnchoredCallLineForms(std::string_view line);
inline unsigned CallLineForms(std::string_view line) {
  return HoldsCallLineAnchor(line) ? AnchoredCallLineForms(line) : 0;
}

// The caller named in an "on-line" line: the text before the blank in front of
// "on-line", from five characters after the "R" of its first "RA". Empty when the line
// holds no "on-line", nothing before it, no "RA" before it, or too little after "RA".
std::string CallerName(std::string_view line);
// The same for a line whose first "on-line" begins at on_line_at (CallStartAt(line)),
// as a view into the line.
std::string_view CallerNameIn(std::string_view line, size_t on_line_at);

// The password tried in an "Incorrect password :" line: what follows the phrase and
// the one character after it. For a line without the phrase, the text from its 21st
// character. Empty when the line ends before that.
std::string PasswordText(std::string_view line);

// Reads a node log line by line. CR LF, LF and CR each end a line; a line is cut at 255
// characters and the rest of an over-long line is skipped.
class LogReader {
 public:
  static constexpr size_t kBufferSize = 65536;

  Status Open(Platform& platform, const std::string& dos_path);
  // Moves to byte `offset` of the file, where the next line is taken to begin.
  Status StartAt(uint32_t offset);
  // The next line, false at the end of the file (or after a read error, kept in
  // status()). The view points into the reader's buffer and stays valid through the next
  // ReadLine, so that a caller can hold the line before the one it looks at without a
  // copy; StartAt, Open and Close end it.
  bool ReadLine(std::string_view* line);
  // The next line, copied.
  bool ReadLine(std::string* line);
  // Where the line read last began in the file, and the byte after its line end (an LF
  // after a CR not included; the next ReadLine skips it).
  uint32_t LineStart() const { return line_start_; }
  uint32_t Offset() const { return static_cast<uint32_t>(buf_at_ + pos_); }
  // Whether a ReadLine has found no more line.
  bool at_end() const { return at_end_; }
  // Whether the line read last ended in CR or LF (else it ran to the end of the file,
  // and may still be being written).
  bool line_ended() const { return line_ended_; }
  const Status& status() const { return status_; }
  Status Close();

 private:
  // The next block of the file, read after the `carry` bytes at `begin` of the block
  // read last (the part of a line that goes on in it), moved to the front. A line's
  // first refill reads into the other block, so that the line handed out before stays
  // whole; false at the end or on error.
  bool Fill(size_t begin, size_t carry, bool same_block);
  size_t LineEnd() const;  // the first CR or LF at or after pos_, count_ when none
  bool ReadLineAcross(std::string_view* line);  // a line that goes on past the block

  std::unique_ptr<File> file_;
  Status status_;
  std::unique_ptr<char[]> blocks_[2];
  char* buf_ = nullptr;  // the block being read
  int block_ = 0;        // its number
  size_t pos_ = 0;       // next byte in buf_
  size_t count_ = 0;     // bytes in buf_
  bool eof_ = false;
  bool pending_lf_ = false;  // a CR ended the last line; skip one LF after it
  uint64_t buf_at_ = 0;      // buf_at_ + i: the file offset of a byte i read into buf_
  uint32_t line_start_ = 0;
  bool at_end_ = false;
  bool line_ended_ = true;
};

}  // namespace orv
