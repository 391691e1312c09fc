// A second terminal for the end-to-end tests, one that reports every cell:
// the bytes a program wrote (standard input) fed to libvterm, a terminal of
// COLUMNS x ROWS, and its screen printed back, one line per row, each cell as
// CODEPOINT/FG/BG in hex, a colour being RRGGBB or "-" for the terminal's
// own default. Unlike a tmux capture, a cell that an erase painted is shown
// with the colour it was painted in.
//   vterm_screen COLUMNS ROWS < bytes
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::string colour(const VTermScreen* screen, VTermColor c, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return "-";
  vterm_screen_convert_color_to_rgb(screen, &c);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", c.rgb.red, c.rgb.green, c.rgb.blue);
  return hex;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vterm_screen COLUMNS ROWS < bytes\n");
    return 2;
  }
  int columns = std::atoi(argv[1]), rows = std::atoi(argv[2]);
  if (columns <= 0 || rows <= 0) return 2;
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());

  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());

  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int col = 0; col < columns; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
      char cp[12];
      std::snprintf(cp, sizeof cp, "%x", cell.chars[0] == 0 ? 0x20u : cell.chars[0]);
      if (col > 0) line += ' ';
      line += std::string(cp) + "/" + colour(screen, cell.fg, false) + "/" + colour(screen, cell.bg, true);
    }
    std::cout << line << '\n';
  }
  vterm_free(vt);
  return 0;
}
