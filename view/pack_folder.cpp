/*
 * Counts the menu's pieces in a folder and, when there are none, builds one line saying where they
 * were looked for and what to do next. The names come from the viewer's own slot table, so the
 * search asks for the files the menu would type. The advice is the first that applies: a deeper
 * folder holding the pieces, the demo pack the caller passes in, or a plain hint about -C.
 */
#include "view/pack_folder.h"

#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/text/shown_name.h"
#include "view/zelkview.h"

#ifndef ZELK_PACK_FROM_BINDIR
#error "ZELK_PACK_FROM_BINDIR and ZELK_INSTALLED_PACK are set by the build from the install folders"
#endif

namespace zelkview {

namespace {

// The file name in a slot's "TYPE name".
std::string_view piece_name(const slot& s) {
  std::string_view command = s.command;
  // "TYPE KA-01.ANS" has its space at 4, so the name starts at 5. Without a space, npos + 1 wraps
  // to 0 and the whole command is returned.
  return command.substr(command.find(' ') + 1);
}

bool is_folder(const std::filesystem::path& p) {
  std::error_code ignored;
  // A path that cannot be examined counts as no folder, without throwing.
  return std::filesystem::is_directory(p, ignored);
}

}  // namespace

int pieces_in(platform::dos::Folder& folder) {
  int found = 0;
  for (const slot& s : slots)
    if (folder.find(piece_name(s))) ++found;
  return found;
}

std::optional<std::string> installed_demo_pack() {
  std::error_code error;
  std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // Normalising works on the text alone: /opt/bin/../share becomes /opt/share.
    std::filesystem::path beside = (binary.parent_path() / ZELK_PACK_FROM_BINDIR).lexically_normal();
    if (is_folder(beside)) return beside.string();
  }
  if (is_folder(ZELK_INSTALLED_PACK)) return std::string(ZELK_INSTALLED_PACK);
  return std::nullopt;
}

std::string no_pieces_note(platform::dos::Folder& folder, const std::string& looked_in,
                           const std::optional<std::string>& demo_pack) {
  if (pieces_in(folder) > 0) return {};
  std::string note = "zelkview: none of the 26 pieces (";
  note += piece_name(slots[0]);
  note += " to ";
  note += piece_name(slots[25]);
  // The folders are names from outside, shown as every such name is.
  note += ") is in " + platform::text::shown_name(looked_in);
  std::vector<std::string_view> names;
  for (const slot& s : slots) names.push_back(piece_name(s));
  if (std::optional<std::string> deeper = folder.deeper_folder_holding(names)) {
    note += "; they are in its folder '" + *deeper +
            "', but a zip is read at its top, or in its one top folder, only: unzip it and give that folder with -C "
            "DIR";
  } else if (demo_pack) {
    std::string demo = platform::text::shown_name(*demo_pack);
    note += "; the demo pack is in " + demo + ": zelkview -C " + demo;
  } else
    note += "; give the pack's folder with -C DIR";
  return note;
}

}  // namespace zelkview
