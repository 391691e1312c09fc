// Where each program's screens hold what a screen reader is told beside the
// screen's text: the viewer's menu entries, by its slot table, with the
// white marker on the selected one; the generator's six questions and where
// each answer is typed, as its form shows them.
#pragma once

#include "platform/web/worker/screen_text.h"
#include "view/zelkview.h"

namespace web_pages {

inline platform::web::ScreenGuide zelkview_guide() {
  platform::web::ScreenGuide guide;
  for (const zelkview::slot& s : zelkview::slots) guide.entries.push_back({s.column, s.row});
  return guide;
}

inline platform::web::ScreenGuide zelkgen2_guide() {
  platform::web::ScreenGuide guide;
  guide.fields = {
      {"Handle:", 4, 2, 5, 4},
      {"Real Name:", 41, 2, 42, 4},
      {"Explain What You Can Do:  [Ex. ANSi, Programming, Etc]", 4, 6, 5, 8},
      {"Do Ya Have A Board? If Yes, Enter Name:", 4, 10, 5, 12},
      {"Board / Modem Number:", 47, 10, 48, 12},
      {"Where Can You Be Reached? [Boards, Voice #]", 4, 14, 5, 16},
  };
  return guide;
}

}  // namespace web_pages
