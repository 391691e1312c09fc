// The title screen, shown once at start-up: the artist's mark in row 1, the
// group's logo with the version label, the programmer's credit in row 19 and
// the bottom rows left free for the press prompt; beside the logo the size of
// the pack and the four artists who drew it.
#pragma once

#include "platform/text/screen_image.h"

// Colour symbols: a hex digit is that text colour on black; a letter is
// an attribute of its own, as the legend gives it.
// clang-format off
inline constexpr ScreenImage TITLE = platform::text::make_screen(
    {{'0', 0x00}, {'1', 0x01}, {'3', 0x03}, {'7', 0x07}, {'8', 0x08}, {'9', 0x09}, {'b', 0x0B}, {'f', 0x0F}, {'A', 0x10}, {'B', 0x1B}, {'C', 0x31}, {'D', 0x39}, {'E', 0x79}},
    R"(
       (c) karst/zELK 1995                                                      |
   ░░▒▒▓▓▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▓▓▒▒░░                      ·  |
                  ███████████  ████        ████  ∙ ████       ▄▄▄▄▄▄▄▄▄▄        |
  ·               ████▀▀▀▀▀▀▀▒ ████▒       ████▒  ████▒▒    ▄████████████▄      |
                  ████▒▒▒▒▒▒▒▒ ████▒       ████▒ ████▒▒   ▄██████▀██▀██████▄    |
     ███████████  ████▒        ████▒       ████▒████▒·   ████████▀▀█▀████████   |
     ▀▀▀▀▀▀▀████▒ █████████    ████▒       ████████▒▒    ▀██████▀█▀▀█▀██████▀   |
      ▒▒▒▒▄███▀▒▒ ████▀▀▀▀▀▒   ████▒       ████████▒       ▀██▀█▄█▀▀█▄█▀██▀     |
 ∙      ▄███▀▒▒▒  ████▒▒▒▒▒▒   ████▒       ████▒████   ∙     ▀███▀▀▀▀███▀       |
      ▄███▀▒▒▒    ████▒        ████▒       ████▒ ████                           |
     ████▄▄▄▄▄▄▄  ████▄▄▄▄▄▄▄  ████▄▄▄▄▄▄  ████▒  ████                          |
     ███████████▒ ███████████▒ ██████████▒ ████▒   ████ v.9ß              ·     |
      ▒▒▒▒▒▒▒▒▒▒▒  ▒▒▒▒▒▒▒▒▒▒▒  ▒▒▒▒▒▒▒▒▒▒  ▒▒▒▒    ▒▒▒▒                        |
   ░▒▓██████████████████████████████████████████████▓▒░    [ 26 files ]         |
     ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀                           |
       a  r  t     p  a  c  k     v  i  e  w  e  r         karst · lumen        |
                                                           mordant · nebbia     |
                                                                                |
   code quill of zELK in 1995 · art karst                                       |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
)",
    R"(
fffffff888f777778bbbbf8888ffffffffffffffffffffffffffffffffffffffffffffffffffffff|
fff8888111111111111111111111111111111111111111111118888ffffffffffffffffffffff8ff|
fffffffffffffffffffffffffffffffffffffffffffffffff7ffffffffffffffffffffffffffffff|
ff8ffffffffffffffffffffffffff1fffff1fffffffffff1ffffff11fffffffff9999fffffffffff|
ffffffffffffffffffbbbb11111111fbbbb1fffffffbbbb1fbbbb11fffffff99bB11Bb99ffffffff|
fffffbbbbbbbbbbbffbbbb1ffffffffbbbb1fffffffbbbb1bbbb18fff777779b11f011b977777fff|
fffff333333333331f333333333ffff33331fffffff3333333311ffff7777793C1AA1C3977777fff|
ffffff11113333311f3333333331fff33331fffffff333333331fffffff777E9D3CC3D9E777fffff|
f7ffffff99999111ff9999111111fff99991fffffff999919999fff7fffff7777EEEE7777fffffff|
ffffff99999111ffff99991ffffffff99991fffffff99991f9999fffffffffffffffffffffffffff|
fffff11111111111ff11111111111ff1111111111ff11111ff1111ffffffffffffffffffffffffff|
fffff111111111111f111111111111f11111111111f11111fff1111f77fbffffffffffffff8fffff|
ffffff11111111111ff11111111111ff1111111111ff1111ffff1111ffffffffffffffffffffffff|
fff1111111111111111111111111111111111111111111111111111ffff877777777778fffffffff|
fffff888888888888888888888888888888888888888888888888fffffffffffffffffffffffffff|
fffffff7887887887887887887887887887887887887887887fffffffff7777788877777ffffffff|
fffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7777777888777777fffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
fff8888fffffff88fbbbbf88f7777f8f888f77777fffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
)");
// clang-format on
