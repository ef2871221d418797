/*
 * Shows a page of file records as text rows with one highlighted, and scrolls through them by key.
 * The zero-based top_record_ and one-based current_row_ hold the position; DrawRows reads the
 * visible records into rows_, from which MoveHighlight repaints without touching the file.
 * HandleMove tells its caller whether the key was a movement key.
 */
#include <algorithm>
#include <vector>

#include "common/fatal_error.h"
#include "setup/list_editors.h"

namespace orv::setup {

void ScrollWindow::SelectWindow(int extra_rows) {
  editor_.screen().Window(geometry_.left, geometry_.top, geometry_.right,
                          geometry_.top + geometry_.rows - 1 + extra_rows);
}

void ScrollWindow::DrawRow(int row, const std::string& text, bool highlighted) {
  Screen& screen = editor_.screen();
  SelectWindow();
  screen.GotoXY(1, row);
  screen.SetTextAttr(highlighted ? colour::kHighlight : colour::kInside);
  WriteGlyphs(screen, text);
  // Carries the row's attribute to the right edge and wipes what a longer earlier text left there.
  screen.ClrEol();
}

void ScrollWindow::DrawRows() {
  const uint32_t count = file_.Count();
  std::vector<uint8_t> record(file_.record_size());
  rows_drawn_ = 0;
  for (int row = 1; row <= kPage && row <= geometry_.rows; ++row) {
    uint32_t k = top_record_ + row - 1;
    if (k >= count) break;
    Check(file_.Read(k, record.data()));
    rows_[row - 1] = row_text_(record.data());
    DrawRow(row, rows_[row - 1], row == current_row_);
    rows_drawn_ = row;
  }
}

void ScrollWindow::MoveHighlight(int to_row) {
  if (current_row_ <= rows_drawn_) DrawRow(current_row_, rows_[current_row_ - 1], false);
  current_row_ = to_row;
  if (current_row_ <= rows_drawn_) DrawRow(current_row_, rows_[current_row_ - 1], true);
}

bool ScrollWindow::HandleMove(int key) {
  const uint32_t count = file_.Count();
  // With 25 records and a page of 10 this is 15: paging down from 10 stops at 15, so the last page
  // stays full.
  const uint32_t last_top = count > kPage ? count - kPage : 0;
  if (key == ExtendedKey(key::kPgUp)) {
    if (top_record_ > 0) {
      top_record_ = top_record_ > kPage ? top_record_ - kPage : 0;
      DrawRows();
    }
  } else if (key == ExtendedKey(key::kPgDn)) {
    if (last_top > top_record_) {
      top_record_ = std::min<uint32_t>(top_record_ + kPage, last_top);
      DrawRows();
    }
  } else if (key == ExtendedKey(key::kUp)) {
    if (current_row_ > 1) {
      MoveHighlight(current_row_ - 1);
    } else if (top_record_ > 0) {
      --top_record_;
      DrawRows();
    }
  } else if (key == ExtendedKey(key::kDown)) {
    if (CurrentRecord() + 1 >= count) return true;  // at or after the last record
    if (current_row_ < std::min(kPage, geometry_.rows)) {
      MoveHighlight(current_row_ + 1);
    } else if (top_record_ + kPage < count) {
      ++top_record_;
      DrawRows();
    }
  } else {
    return false;
  }
  return true;
}

void ScrollWindow::ShowLastPage() {
  const uint32_t count = file_.Count();
  // Moves the top forward but not back: when the page already reaches the last record, the view
  // stays. current_row_ is left alone.
  if (count > top_record_ + kPage) top_record_ = count - kPage;
  DrawRows();
}

}  // namespace orv::setup
