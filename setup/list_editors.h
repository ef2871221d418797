// The list editors for the program's data files: the two access-upgrade tables, the
// carrier offender file and the twit list. Every edited record is written to its file
// before the next key is read; there is no separate save.
#pragma once

#include <string>

#include "common/data_records.h"
#include "common/record_file.h"
#include "setup/editor.h"

namespace orv::setup {

inline constexpr char kUploadTableFile[] = "ORVANE.U-L";
inline constexpr char kPostTableFile[] = "ORVANE.MSG";
inline constexpr char kOffenderFile[] = "HANGMGR.DAT";
inline constexpr char kTwitListFile[] = "TWITLIST.DAT";

// Rows as the editors draw them ("\xFA" fills).
std::string UpgradeRowText(const UpgradeRule& rule);     // 24 characters
std::string OffenderRowText(const OffenderRecord& rec);  // 51 characters
std::string TwitRowText(const TwitRecord& rec);          // 36 characters

// Edits ORVANE.U-L or ORVANE.MSG (created with 16 empty rules when missing) in a window
// of 15 rows; returns on Esc with the file closed.
void EditUpgradeTable(Editor& editor, const std::string& file_name);
// Edits names and counts of HANGMGR.DAT; on Esc sorts the file by Total. A missing or
// empty file only shows a message.
void EditCarrierOffenders(Editor& editor);
// Edits the slots of TWITLIST.DAT (created with 23 empty slots when missing or empty); a shorter
// file shows and edits only the slots it holds.
void EditTwitList(Editor& editor);

// The scrolling window shared by the upgrade table and the offender editor: TopRecord,
// CurrentRow and paging over an open record file.
class ScrollWindow {
 public:
  static constexpr int kPage = 15;

  struct Geometry {
    int left, top, right, rows;  // absolute columns and rows of the working window
  };
  using RowText = std::string (*)(const uint8_t* record);

  ScrollWindow(Editor& editor, RecordFile& file, Geometry geometry, RowText row_text)
      : editor_(editor), file_(file), geometry_(geometry), row_text_(row_text) {}

  void SelectWindow(int extra_rows = 0);
  void DrawRows();
  // Up, Down, PgUp, PgDn; false for any other key.
  bool HandleMove(int key);
  uint32_t CurrentRecord() const { return top_record_ + current_row_ - 1; }
  bool HasCurrentRecord() { return CurrentRecord() < file_.Count(); }
  int current_row() const { return current_row_; }
  uint32_t top_record() const { return top_record_; }
  void ShowLastPage();  // after an append: the last 15 records when they pass the window

 private:
  void DrawRow(int row, const std::string& text, bool highlighted);
  void MoveHighlight(int to_row);

  Editor& editor_;
  RecordFile& file_;
  Geometry geometry_;
  RowText row_text_;
  uint32_t top_record_ = 0;
  int current_row_ = 1;
  std::string rows_[kPage];
  int rows_drawn_ = 0;
};

}  // namespace orv::setup
