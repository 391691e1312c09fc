// The folder the viewer reads its pieces from, seen from outside the DOS
// program: a viewer started where there is no pack shows 26 "File not found"
// messages, and the person who started it is told where it looked and where
// the demo pack that comes with it is.
#pragma once

#include <optional>
#include <string>

#include "platform/dos/files/folder.h"

namespace zelkview {

// How many of the 26 pieces `folder` holds, in any letter case.
int pieces_in(platform::dos::Folder& folder);

// The demo pack installed with the viewer, beside the running binary
// (BINDIR/../share/zelk/pack, wherever the whole was installed), else in the
// folder the build was configured to install it in; nullopt when neither is
// there, as for a binary run from its build folder.
std::optional<std::string> installed_demo_pack();

// The line for standard error when `folder`, which is `looked_in` (a folder
// or a pack's zip archive), holds none of the pieces; empty when it holds any.
// It names the folder inside a zip that holds the pieces, where one does
// further down than the zip is read.
std::string no_pieces_note(platform::dos::Folder& folder, const std::string& looked_in,
                           const std::optional<std::string>& demo_pack);

}  // namespace zelkview
