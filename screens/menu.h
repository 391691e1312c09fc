// The menu: the status frame in row 1 with the clock and date slots, the
// logo, and the box of 26 slots, each a marker cell, its file name and the
// handle of the artist who drew it.
#pragma once

#include "platform/text/screen_image.h"

// Colour symbols: a hex digit is that text colour on black; a letter is
// an attribute of its own, as the legend gives it.
// clang-format off
inline constexpr ScreenImage MENU = platform::text::make_screen(
    {{'1', 0x01}, {'3', 0x03}, {'7', 0x07}, {'8', 0x08}, {'9', 0x09}, {'b', 0x0B}, {'f', 0x0F}, {'A', 0x1F}, {'B', 0x3B}},
    R"(
┤        ├─┤        ├──────────────────────────────────┤ v.9ß ├───┤Quill, zELK├─|
                     ████████  ███      ███   ▄██▀                              |
     ·               ███▒▒▒▒▒▒ ███▒     ███▒▄██▀▒▒▒   ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ ·     |
           ▀▀▀▀▀▀▀▀  ▀▀▀▄▄▄    ▀▀▀▒     ▀▀▀▀▀▀▒▒▒       art pack viewer         |
            ▒▒▄██▀▒▒ ███▀▀▀▒   ███▒     █████▄▒       ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀       |
        ∙   ▄██▀▒▒▒  ███▒▒▒▒   ███▒     ███▒▀██▄         (c) zELK 1995      ·   |
           ████████  ████████  ███████  ███▒ ▒▀██▄                              |
                                                                                |
          ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄       |
          █  ■ KA-01.ANS         karst ▌ ■ KA-14.ANS              karst █       |
          █  ■ KA-02.ANS         karst ▌ ■ KA-15.ANS              karst █       |
          █  ■ KA-03.ANS         karst ▌ ■ LU-01.ANS              lumen █       |
          █  ■ KA-04.ANS         karst ▌ ■ LU-02.ANS              lumen █       |
          ▓  ■ KA-05.ANS         karst ▌ ■ LU-03.ANS              lumen ▓       |
          ▓  ■ KA-06.ANS         karst ▌ ■ LU-04.ANS              lumen ▓       |
          ▓  ■ KA-07.ANS         karst ▌ ■ LU-05.ANS              lumen ▓       |
          ▒  ■ KA-08.ANS         karst ▌ ■ LU-06.ANS              lumen ▒       |
          ▒  ■ KA-09.ANS         karst ▌ ■ MO-01.ANS            mordant ▒       |
          ▒  ■ KA-10.ANS         karst ▌ ■ MO-02.ANS            mordant ▒       |
          ░  ■ KA-11.ANS         karst ▌ ■ MO-03.ANS            mordant ░       |
          ░  ■ KA-12.ANS         karst ▌ ■ NE-01.ANS             nebbia ░       |
          ░  ■ KA-13.ANS         karst ▌ ■ NE-02.ANS             nebbia ░       |
                                                                                |
                                                                                |
                                                                                |
)",
    R"(
7ffffffff787ffffffff788888888888888888888888888888888887777f77788877777788ffff78|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
fffff8fffffffffffffffbbb111111fbbb1fffffbbb1bbbb111fff1111111111111111111f8fffff|
fffffffffffBBBBBBBBffBBB333ffffBBB1fffffBBBBBb111fffffAAAAAAAAAAAAAAAAAAAfffffff|
ffffffffffff11333311f3333331fff3331fffff3333331fffffff1111111111111111111fffffff|
ffffffff8fff9999111ff9991111fff9991fffff99919999fffffffff888fbbbbf8888ffffff8fff|
fffffffffff11111111ff11111111ff1111111ff1111f11111ffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffff888888888888888888888888888888888888888888888888888888888888888fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffffff88888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffffff88888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffffff88888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffffff88888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffffff88888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffffff88888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffffff88888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffffff88888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffff8888888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffff8888888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8ffffffffffffffffffffff8888888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8fffffffffffffffffffffff888888f8fffffff|
ffffffffff8ff8fffffffffffffffffff88888f8f8fffffffffffffffffffffff888888f8fffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
)");
// clang-format on
