// APP3, the opening logo: the group word in red, yellow and dark grey over a cyan
// swoosh. The prompt is the only light grey on it, so it alone pulses.
#pragma once

#include "platform/text/screen_image.h"

// clang-format off
inline constexpr ScreenImage APP3 = platform::text::make_screen(
    {
        {'3', 0x03},  // cyan
        {'4', 0x04},  // red
        {'7', 0x07},  // light grey
        {'8', 0x08},  // dark grey
        {'e', 0x0E},  // yellow
        {'f', 0x0F},  // white
        {'G', 0x48},  // dark grey on red
        {'H', 0x4E},  // yellow on red
    },
    R"(
                                                                                |
                                                                                |
               ·                                                                |
                         ▄▄▄▄▄▄▄▄▄     ▄▄▄           ▄▄▄    ▄▄ ·                |
                         █████████▀▄   ███▒   ·      ███▒  ▀██▀▄                |
                         ███▒▀▀▀▀▀▀▀   ███▒          ███▒ ▀██▄▒                 |
                         ███▒          ███▒          ███▒▀██▄▒                  |
           ▄▀▀▀▀▀▀▀▀▀▄   ███▒          ███▒          ███▀██▄▒                   |
           ▀▄▄▄▄████▄▒   ███▀▀▀▀▀▄     ███▒          ██████▒                    |
              ▄▀███▒▀    ███▄▄▄▄▄▒     ███▒          ██████▀                    |
             ▄▓▓▓▄▒▀     ▓▓▓▒          ▓▓▓▒          ▓▓▓▒▓▓▓▀                   |
            ▀▓▓▓▄▒       ▓▓▓▒          ▓▓▓▒          ▓▓▓▒▀▓▓▓▒                  |
           ▀▓▓▓▒▀        ▓▓▓▒          ▓▓▓▒          ▓▓▓▒ ▀▓▓▀▄                 |
           ▒▒▒▒▀▀▀▀▀▀▄   ▒▒▒▀▀▀▀▀▀▀▄   ▒▒▒▀▀▀▀▀▀▀▄   ▒▒▒▒  ▒▒▒▀▄                |
           ▀▄▄▄▄▄▄▄▄▒▀   ▀▄▄▄▄▄▄▄▄▒▀   ▀▄▄▄▄▄▄▄▄▒▀   ▀▄▄▒   ▀▄▒▀                |
           ▄▄▄▄▄▄                                         ·▄▄▄▄▄                |
             ·▀▀▀▀▀█████████████████████████████████████▀▀▀▀▀                   |
                        ▀▀▀▀▀▀▀▀███████████▀▀▀▀▀▀▀▀                             |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                            Press Any Key....                                   |
                                                                                |
                                                                                |)",
    R"(
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffeeeeeeeeffffffeeffffffffffffeeffffeeffffffffffffffffff|
fffffffffffffffffffffffff444444444H8fff4448ffffffffff4448ffH44e8ffffffffffffffff|
fffffffffffffffffffffffff44488888888fff4448ffffffffff4448fH44G8fffffffffffffffff|
fffffffffffffffffffffffff4448ffffffffff4448ffffffffff4448H44G8ffffffffffffffffff|
ffffffffffffHHHHHHHHH8fff4448ffffffffff4448ffffffffff444H44G8fffffffffffffffffff|
fffffffffff4GGGG4444G8fff444HHHHH8fffff4448ffffffffff4444448ffffffffffffffffffff|
ffffffffffffffeH44488ffff444GGGGG8fffff4448ffffffffff4444448ffffffffffffffffffff|
fffffffffffffe444G88fffff4448ffffffffff4448ffffffffff44484448fffffffffffffffffff|
ffffffffffffH444G8fffffff4448ffffffffff4448ffffffffff444844448ffffffffffffffffff|
fffffffffffH44488ffffffff4448ffffffffff4448ffffffffff4448f444H8fffffffffffffffff|
fffffffffff4444HHHHHH8fff444HHHHHHH8fff444HHHHHHH8fff4448ff444H8ffffffffffffffff|
fffffffffff4GGGGGGGG88fff4GGGGGGGG88fff4GGGGGGGG88fff4GG8fff4G88ffffffffffffffff|
fffffffffff333333ffffffffffffffffffffffffffffffffffffffffff33333ffffffffffffffff|
ffffffffffffff33333333333333333333333333333333333333333333333fffffffffffffffffff|
ffffffffffffffffffffffff333333333333333333333333333fffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffff77777777777777777fffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff|)");
// clang-format on
