// The exit screen: the small logo with the word view, the credits and the
// closing remark; it stays after Esc and goes with the mode reset after Q.
#pragma once

#include "platform/text/screen_image.h"

// Colour symbols: a hex digit is that text colour on black; a letter is
// an attribute of its own, as the legend gives it.
// clang-format off
inline constexpr ScreenImage EXIT = platform::text::make_screen(
    {{'1', 0x01}, {'3', 0x03}, {'4', 0x04}, {'7', 0x07}, {'8', 0x08}, {'9', 0x09}, {'b', 0x0B}, {'f', 0x0F}, {'A', 0x3F}, {'B', 0x74}},
    R"(
           ███████ ███    ███  ▄██▀                                             |
           ███░░░░░███░   ███▄██▀░░░                                            |
   ███████ █████   ███░   █████░░░                                              |
    ░▄██▀░░███░░░  ███░   ███▀██▄    ▄▄▄▄▄▄                                     |
   ███████ ███████ ██████ ███░░▀██▄   view  v.9ß ∙─∙─∙─∙─∙─∙─∙─∙─∙─∙─∙─∙─∙─∙    |
                                                                                |
   screens and art ............ karst  thanks for looking through the pack      |
   program code ............... quill  greets to lumen, mordant and nebbia      |
                                                                                |
   made with ♥ in Saltmarsh Bay, on a wet winter week.  ♥  zELK                 |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
)",
    R"(
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
fffffffffffbbb11111bbb1fffbbbbbbb111ffffffffffffffffffffffffffffffffffffffffffff|
fff3333333f33333fff3331fff33333111ffffffffffffffffffffffffffffffffffffffffffffff|
ffff1999911999111ff9991fff9999999ffff333333fffffffffffffffffffffffffffffffffffff|
fff1111111f1111111f111111f111111111ffAAAAAAf8888f888888888888888888888888888ffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
fff777777777777777f888888888888ffffffff88888888888888888888888888888888888ffffff|
fff777777777777f888888888888888ffffffff88888888888888888888888888888888888ffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
fff777777777f4f887fffffffffffff77777777777777777777777fBBBfbbbbfffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
)");
// clang-format on
