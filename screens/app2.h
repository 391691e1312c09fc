// APP2, the application form: a light grey panel with the six labelled input
// boxes (runs of ≡ in dark grey on black), the instructions and an emblem.
#pragma once

#include "platform/text/screen_image.h"

// clang-format off
inline constexpr ScreenImage APP2 = platform::text::make_screen(
    {
        {'2', 0x02},  // green
        {'7', 0x07},  // light grey
        {'8', 0x08},  // dark grey
        {'a', 0x0A},  // light green
        {'f', 0x0F},  // white
        {'G', 0x70},  // black on light grey
        {'H', 0x78},  // dark grey on light grey
    },
    R"(
▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄|
██ Handle:                              Real Name:                            ██|
███▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀███▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀████|
███ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ███ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ████|
███▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄███▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄████|
██ Explain What You Can Do:  [Ex. ANSi, Programming, Etc]                     ██|
███▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀████|
███ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ████|
███▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄████|
██ Do Ya Have A Board? If█Yes, Enter Name:    Board / Modem Number:           ██|
███▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀████▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀████|
███ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ████ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ████|
███▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄████▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄████|
██ Where Can You Be Reached? [Boards, Voice #]                                ██|
███▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀████▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄██████|
███ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ████░░░░░░░▄██▄░░░░░░░██████|
███▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄████░░░░░▄██▀▀██▄░░░░░██████|
████████████████████████████████████████████████████████░░░▄██▀ zK ▀██▄░░░██████|
██If You're  Thinking Of  Applying To zELK,  Upload█████░░░▀██▄ ·· ▄██▀░░░██████|
██ZELK.APP In A Message To Mirth Or Kestrel On     █████░░░░░▀██▄▄██▀░░░░░██████|
██Dusk Harbor [555-0137].  Include Some Examples   █████░░░░░░░▀██▀░░░░░░░██████|
██Of Your Work  [What Ya Don't Suck At].           █████▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄██████|
▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄██████████████████▄▄▄▄▄▄|
                                                                                |
                                                                                |)",
    R"(
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
77GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG77|
77788888888888888888888888888888888887778888888888888888888888888888888888887777|
77788888888888888888888888888888888887778888888888888888888888888888888888887777|
777ffffffffffffffffffffffffffffffffff777ffffffffffffffffffffffffffffffffffff7777|
77GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG77|
77788888888888888888888888888888888888888888888888888888888888888888888888887777|
77788888888888888888888888888888888888888888888888888888888888888888888888887777|
777fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7777|
77GGGGGGGGGGGGGGGGGGGGGGG7GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG77|
77788888888888888888888888888888888888888877778888888888888888888888888888887777|
77788888888888888888888888888888888888888877778888888888888888888888888888887777|
777fffffffffffffffffffffffffffffffffffffff7777ffffffffffffffffffffffffffffff7777|
77GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG77|
77788888888888888888888888888888888888888888888888887777HHHHHHHHHHHHHHHHHH777777|
77788888888888888888888888888888888888888888888888887778888888822228888888877777|
777fffffffffffffffffffffffffffffffffffffffffffffffff7778888882222222288888877777|
7777777777777777777777777777777777777777777777777777777888822222aa22222888877777|
77GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG77778888222222222222888877777|
77GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG77778888882222222288888877777|
77GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG77778888888822228888888877777|
77GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG77778888888888888888888877777|
HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH888888888888888888HHHHHH|
77777777777777777777777777777777777777777777777777777777777777777777777777777777|
77777777777777777777777777777777777777777777777777777777777777777777777777777777|)");
// clang-format on
