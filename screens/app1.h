// APP1, the generator's title: the group word in white and light blue, the GENERATOR
// rule, an emblem and the version, with the tag line, the coder's handle, the prompt
// and a few edge cells of the K in light grey: those pulse in the key pause.
#pragma once

#include "platform/text/screen_image.h"

// clang-format off
inline constexpr ScreenImage APP1 = platform::text::make_screen(
    {
        {'1', 0x01},  // blue
        {'2', 0x02},  // green
        {'7', 0x07},  // light grey
        {'8', 0x08},  // dark grey
        {'9', 0x09},  // light blue
        {'a', 0x0A},  // light green
        {'f', 0x0F},  // white
        {'G', 0x17},  // light grey on blue
        {'H', 0x19},  // light blue on blue
        {'I', 0x1F},  // white on blue
    },
    R"(
         I wanna Be zELKy.....  ··▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄··    Coded By           |
                                                              Mirth...      ▄▄▄ |
                     ███████████████▄    ████                ████         ▄█████|
                     █████████████████   █████               █████     ▄▄███████|
                     █████▀▀▀▀▀▀▀▀▀▀▀▀   █████               █████   ▄██████▀█▀▀|
  ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄    ▓▓▓▓▓               ▓▓▓▓▓               ▓▓▓▓▓▄▄▓▓▓▓▓▓▀▓▀   |
 █████████████████   ████▄▄▄▄▄▄▄▄▄▄      █████               ██████████▀█▀▀     |
 ▀▀▀▀▀▀▀████████▀█   ███████████████     █████               █████████▄▀        |
     ▄████████▀█▀    ████▀▀▀▀▀▀▀▀▀▀█     █████               █████▀█████▄       |
  ▄████████▀█▀▀      █████               █████               █████▀ ▀██████▄    |
 ▓▓▓▓▓▓▓▀▓▀▀         ▓▓▓▓▓               ▓▓▓▓▓               ▓▓▓▓▓    ▀▓▓▓▓▓▓▄▄▄|
 ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▄   ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▄   ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▄   ▒▒▒▒▒      ▀▒▒▒▒▒▒▒|
 ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▀▒   ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▀▒   ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▀▒   ▒▒▒▒▒        ▀▀▒▒▒▒|
────────────────────────────────────────────────────────────────────────────────|
G  · · · E · · · · N · · · · E · · · · R · · · · A · · · · T · · · · O · · · · R|
────────────────────────────────────────────────────────────────────────────────|
▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄zELK······zELK······zELK······zELK··· Version 1.10 ELK······zELK|
█░░░░░▄██▄░░░░░█·zELK······zELK······zELK······zELK·· Released Oct zELK······zEL|
█░░░▄██▀▀██▄░░░█··zELK······zELK······zELK······zELK···· 1994. ·····zELK······zE|
█░░░▀██▄▄██▀░░░█···zELK······zELK······zELK······zELK······zELK······zELK······z|
█░░░░░▀██▀░░░░░█····zELK······zELK······zELK······zELK······zELK······zELK······|
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀·····zELK······zELK······zELK······zELK······zELK······zELK·····|
                               Press Any Key....                                |
                                                                                |
                                                                                |)",
    R"(
fffffffff777777777777777777777ff9999999999999999999999999fffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff77777777ffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
fffffffffffffffffffffffffffffffffffff1fffffff1fffffffffffffffffff1ffffffffffffff|
fffffffffffffffffffffffff1111111111111fffffff1fffffffffffffff7f771ffffffffffI1fG|
fffffffffffffffffffffffff1fffffffffffffffffff1fffffffffffffffffff1ffffffffI11fff|
f99999999999999991fff9999H999999999ffffff99991fffffffffffffff9999999999G171fffff|
f9HHHHHH99999999H1fff999999999999991fffff99991fffffffffffffff999999999H7ffffffff|
fffff999999999H11ffff9999HHHHHHHHHH1fffff99991fffffffffffffff99999H999997fffffff|
ff999999999H111ffffff99991fffffffffffffff99991fffffffffffffff999911f99999999ffff|
f9999999H111fffffffff99991fffffffffffffff99991fffffffffffffff99991ffff9999999997|
f99999999999999991fff99999999999999991fff99999999999999991fff99991ffffff99999999|
f999999999999999H1fff999999999999999H1fff999999999999999H1fff99991ffffffff199999|
1111111111119999999999999999ffffffffffffffffffffffff9999999999999999111111111111|
fff8f8f8fff8f8f8f8fff8f8f8f8fff8f8f8f8fff8f8f8f8fff8f8f8f8fff8f8f8f8fff8f8f8f8ff|
1111111111119999999999999999ffffffffffffffffffffffff9999999999999999111111111111|
88888888888888888888888888888888888888888888888888888ffffffffffffff8888888888888|
888888a22a8888888888888888888888888888888888888888888ffffffffffffff8888888888888|
8888a222222a88888888888888888888888888888888888888888888fffffff88888888888888888|
88882222222288888888888888888888888888888888888888888888888888888888888888888888|
88888822228888888888888888888888888888888888888888888888888888888888888888888888|
88888888888888888888888888888888888888888888888888888888888888888888888888888888|
fffffffffffffffffffffffffffffff77777777777777777ffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|)");
// clang-format on
