// APP1, the generator's title: the group word in white and light blue, the GENERATOR
// rule, an emblem and the version, with the tag line, the coder's handle, the prompt
// and a few edge cells of the K in light grey: those pulse in the key pause.
#pragma once

#include "platform/text/screen_image.h"

// clang-format off
inline constexpr ScreenImage APP1 = platform::make_screen(
    {
        {'1', 0x01},  // blue
        {'2', 0x02},  // green
        {'7', 0x07},  // light grey
        {'8', 0x08},  // dark grey
        {'9', 0x09},  // light blue
        {'a', 0x0A},  // light green
        {'f', 0x0F},  // white
    },
    R"(
         I wanna Be zELKy.....  ··▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄··    Coded By           |
                                                              Mirth...      ▄▄▄ |
                     ███████████████▄    ████                ████         ▄█████|
                     ████████████████    ████                ████      ▄▄███████|
                     ████                ████                ████    ▄██████▀ ▀▀|
  ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄    ▓▓▓▓                ▓▓▓▓                ▓▓▓▓ ▄▄▓▓▓▓▓▓▀     |
 ████████████████    ████▄▄▄▄▄▄▄▄▄▄      ████                ██████████▀        |
 ▀▀▀▀▀▀▀████████▀    ██████████████      ████                █████████▄         |
     ▄████████▀      ████▀▀▀▀▀▀▀▀▀▀      ████                █████▀█████▄       |
  ▄████████▀         ████                ████                ████   ▀██████▄    |
 ▓▓▓▓▓▓▓▀            ▓▓▓▓                ▓▓▓▓                ▓▓▓▓     ▀▓▓▓▓▓▓▄▄▄|
 ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒    ▒▒▒▒       ▀▒▒▒▒▒▒▒|
 ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▀    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▀    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▀    ▒▒▒▒          ▀▒▒▒▒|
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
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f77ffffffff7fffff7|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
f9999999999999999ffff99999999999999ffffff9999ffffffffffffffff99999999997ffffffff|
f9999999999999999ffff99999999999999ffffff9999ffffffffffffffff9999999999fffffffff|
fffff9999999999ffffff99999999999999ffffff9999ffffffffffffffff999999999997fffffff|
ff9999999999fffffffff9999ffffffffffffffff9999ffffffffffffffff9999fff99999999ffff|
f99999999ffffffffffff9999ffffffffffffffff9999ffffffffffffffff9999fffff9999999997|
f9999999999999999ffff9999999999999999ffff9999999999999999ffff9999fffffff99999999|
f9999999999999999ffff9999999999999999ffff9999999999999999ffff9999ffffffffff99999|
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
