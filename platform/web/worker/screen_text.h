// What a screen reader is given of the screen beside its picture: each row's
// text as Unicode, and what changed, in a few words: the entry a menu's
// marker is on, the question a form asks and the answer typed so far. The
// page keeps the rows in its accessibility tree and says the words in a
// polite live region; the clock's row changes there without a word.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/vga.h"
#include "platform/picture/picture.h"

namespace platform::web {

// Row `row` (0-based) as UTF-8: each cell's glyph of code page 437, the
// blanks at its end left out.
std::string row_text(const machine::VgaText& screen, int row);

// Where a program's screens hold what is worth saying, in the console's
// coordinates (1-based, column first).
struct ScreenGuide {
  // A menu's entry: its marker's cell. The entry's text follows the marker
  // after one cell, up to a block or box-drawing cell; the entry whose
  // marker is drawn in `marked_colour` is the selected one, while every
  // entry shows its marker.
  struct Entry {
    int column, row;
  };
  std::vector<Entry> entries;
  int marked_colour = 15;
  // A form's question as the screen shows it (a block cell in it read as a
  // blank) and where its answer starts. The cursor says which is asked: the
  // nearest answer start above and left of it, of those whose question is
  // shown; what is typed is on the cursor's row, from the answer's column.
  struct Field {
    const char* question;
    int column, row;
    int answer_column, answer_row;
  };
  std::vector<Field> fields;
};

// What the screen shows of the guide: the selected entry ("KA-02.ANS karst,
// 2 of 26") or the question asked, and for a form the answer typed so far;
// both empty when the screen shows neither.
struct ScreenFocus {
  std::string subject;
  std::string detail;
  friend bool operator==(const ScreenFocus&, const ScreenFocus&) = default;
};
ScreenFocus focus_of(const ScreenGuide& guide, const machine::VgaText& screen);

// What the page is sent of each new screen: the text of the rows that
// changed since the last, and what to say when the focus changed: the
// subject with its detail when the subject changed, else the detail alone
// (an empty string clears what was said).
class ScreenReaderFeed {
 public:
  explicit ScreenReaderFeed(ScreenGuide guide = {}) : guide_(std::move(guide)) {}

  struct Update {
    int first = 0, end = 0;          // the rows whose text changed
    std::string lines;               // their text, a '\n' between rows
    std::optional<std::string> say;  // what to say, when the focus changed
  };
  // The screen, of which only `rows` can differ from the last one given.
  Update update(const machine::VgaText& screen, picture::Rows rows);

 private:
  ScreenGuide guide_;
  std::array<std::string, machine::kRows> shown_;
  ScreenFocus focus_;
};

}  // namespace platform::web
