/*
 * Turns a VGA text screen into words for a screen reader. The feed's update compares redrawn rows
 * with the row texts kept from its earlier calls, then has focus_of look for a selected menu entry
 * and, failing that, a form question at the cursor. Guide positions are 1-based while cells are
 * indexed from 0, hence the subtractions of one.
 */
#include "platform/web/worker/screen_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/text/cp437.h"

namespace platform::web {

namespace {

// A cell of the blocks and the box-drawing lines (B0h-DFh): the art around
// an entry's text, or a block in a question's panel.
bool is_block(std::uint8_t ch) { return ch >= 0xB0 && ch <= 0xDF; }
// Null, space and the no-break space (FFh) all draw as an empty cell in code page 437.
bool is_blank(std::uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

void append_glyph(std::string& out, std::uint8_t ch) {
  const text::cp437::Utf8Glyph& g = text::cp437::utf8_glyphs()[ch];
  out.append(g.bytes, g.length);
}

// The cells (0-based) from `col` up to `end` of `row`, blanks run together
// and none at either end; with `until_block`, only up to the first block cell;
// block cells otherwise read as blanks.
std::string words_at(const machine::VgaText& screen, int row, int col, int end, bool until_block) {
  std::string out;
  bool blank = false;
  const machine::Cell* cells = screen.row(row);
  for (int c = std::max(col, 0); c < std::min(end, machine::kColumns); ++c) {
    std::uint8_t ch = cells[c].ch;
    if (until_block && is_block(ch)) break;
    if (is_blank(ch) || is_block(ch)) {
      // A blank is only remembered here and written before the next glyph, so blanks at the start
      // or the end never reach the text.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    append_glyph(out, ch);
  }
  return out;
}

// The menu's selected entry, if the screen shows the menu.
std::optional<ScreenFocus> menu_focus(const ScreenGuide& guide, const machine::VgaText& screen) {
  if (guide.entries.empty()) return std::nullopt;
  std::optional<std::size_t> marked;
  std::optional<std::uint8_t> shape;  // every entry's marker alike, and no blank
  for (std::size_t i = 0; i < guide.entries.size(); ++i) {
    const ScreenGuide::Entry& e = guide.entries[i];
    if (!machine::VgaText::on_screen(e.column - 1, e.row - 1)) return std::nullopt;
    const machine::Cell& marker = screen.at(e.column - 1, e.row - 1);
    // One blank or differing marker means the menu is not on the screen, which keeps stray text in
    // the marked colour from passing for a selection.
    if (is_blank(marker.ch) || (shape && marker.ch != *shape)) return std::nullopt;
    shape = marker.ch;
    // The low four bits are the foreground colour: attribute 1Fh gives 15 whatever its background.
    // A second match makes the selection ambiguous, so no entry is reported.
    if ((marker.attr & 0x0F) == guide.marked_colour) {
      if (marked) return std::nullopt;
      marked = i;
    }
  }
  if (!marked) return std::nullopt;
  const ScreenGuide::Entry& e = guide.entries[*marked];
  // With the marker in column 5 (index 4), index 5 is the gap and the text starts at index 6.
  std::string text = words_at(screen, e.row - 1, e.column + 1, machine::kColumns, true);
  return ScreenFocus{text + ", " + std::to_string(*marked + 1) + " of " + std::to_string(guide.entries.size()), ""};
}

// Whether `field`'s question is on the screen where the guide has it.
bool question_shown(const machine::VgaText& screen, const ScreenGuide::Field& field) {
  int row = field.row - 1, col = field.column - 1;
  std::size_t n = std::strlen(field.question);
  if (row < 0 || row >= machine::kRows || col < 0 || col + static_cast<int>(n) > machine::kColumns) return false;
  const machine::Cell* cells = screen.row(row);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t ch = cells[col + static_cast<int>(i)].ch;
    if (is_block(ch)) ch = ' ';
    if (ch != static_cast<std::uint8_t>(field.question[i])) return false;
  }
  return true;
}

std::optional<ScreenFocus> form_focus(const ScreenGuide& guide, const machine::VgaText& screen) {
  if (!screen.cursor_visible()) return std::nullopt;
  int col = screen.cursor_col() + 1, row = screen.cursor_row() + 1;
  const ScreenGuide::Field* asked = nullptr;
  for (const ScreenGuide::Field& f : guide.fields) {
    if (f.answer_column > col || f.answer_row > row || !question_shown(screen, f)) continue;
    // Pairs compare the row first, so an answer at row 10, column 5 beats one at row 9, column 40.
    if (!asked || std::pair(f.answer_row, f.answer_column) > std::pair(asked->answer_row, asked->answer_column))
      asked = &f;
  }
  if (!asked) return std::nullopt;
  std::string question = words_at(screen, asked->row - 1, asked->column - 1,
                                  asked->column - 1 + static_cast<int>(std::strlen(asked->question)), false);
  std::string typed;
  const machine::Cell* cells = screen.row(row - 1);
  // The cursor's own cell is left out: an answer at column 20 with the cursor at 23 reads indexes
  // 19 to 21.
  for (int c = asked->answer_column - 1; c < col - 1; ++c) append_glyph(typed, cells[c].ch);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  return ScreenFocus{question, typed};
}

}  // namespace

std::string row_text(const machine::VgaText& screen, int row) {
  const machine::Cell* cells = screen.row(row);
  int end = machine::kColumns;
  while (end > 0 && is_blank(cells[end - 1].ch)) --end;
  std::string out;
  out.reserve(static_cast<std::size_t>(end) * 3);
  for (int c = 0; c < end; ++c) append_glyph(out, cells[c].ch);
  return out;
}

ScreenFocus focus_of(const ScreenGuide& guide, const machine::VgaText& screen) {
  if (std::optional<ScreenFocus> f = menu_focus(guide, screen)) return *f;
  if (std::optional<ScreenFocus> f = form_focus(guide, screen)) return *f;
  return {};
}

ScreenReaderFeed::Update ScreenReaderFeed::update(const machine::VgaText& screen, picture::Rows rows) {
  Update u;
  for (int r = rows.first; r < rows.end; ++r) {
    std::string text = row_text(screen, r);
    std::string& shown = shown_[static_cast<std::size_t>(r)];
    if (text == shown) continue;
    shown = std::move(text);
    // Equal ends mean no change found yet. Changes in rows 3 and 6 give 3 up to 7, so the
    // unchanged rows 4 and 5 are sent too, from shown_.
    if (u.end == u.first) u.first = r;
    u.end = r + 1;
  }
  for (int r = u.first; r < u.end; ++r) {
    if (r > u.first) u.lines += '\n';
    u.lines += shown_[static_cast<std::size_t>(r)];
  }
  // Looked up even when no text changed, because a marker's colour or the cursor can move the
  // focus alone.
  ScreenFocus focus = focus_of(guide_, screen);
  if (focus != focus_) {
    // When menu and form are both gone the subject is empty, so say holds an empty string rather
    // than staying unset.
    if (focus.subject != focus_.subject)
      u.say = focus.detail.empty() ? focus.subject : focus.subject + " " + focus.detail;
    else
      u.say = focus.detail;
    focus_ = std::move(focus);
  }
  return u;
}

}  // namespace platform::web
