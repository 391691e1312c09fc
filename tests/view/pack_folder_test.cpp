// Whether the viewer's folder holds the pack, and what the person is told
// when it holds none of the pieces.
#include "view/pack_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/files/real_folder.h"
#include "platform/dos/files/zip_folder.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/zip_writer.h"

namespace {

using PackFolder = platform::testing_support::InTemporaryDirectory;

// The fixture's directory is still empty here, so no piece is found. The path in the note is the
// one passed in, not the folder's real place, and the last argument chooses the advice: a demo
// pack's path yields a ready command, nullopt a general hint.
TEST_F(PackFolder, NoPieceHereNamesTheFolderAndTheDemoPack) {
  EXPECT_EQ(zelkview::pieces_in(*platform::dos::current_directory()), 0);
  EXPECT_EQ(zelkview::no_pieces_note(*platform::dos::current_directory(), "/home/ann/art",
                                     std::string("/usr/share/zelk/pack")),
            "zelkview: none of the 26 pieces (KA-01.ANS to NE-02.ANS) is in /home/ann/art; the demo pack is in "
            "/usr/share/zelk/pack: zelkview -C /usr/share/zelk/pack");
  EXPECT_EQ(zelkview::no_pieces_note(*platform::dos::current_directory(), "/home/ann/art", std::nullopt),
            "zelkview: none of the 26 pieces (KA-01.ANS to NE-02.ANS) is in /home/ann/art; give the pack's folder "
            "with -C DIR");
}

TEST_F(PackFolder, PiecesTooDeepInAZipAreNamedWhereTheyAre) {
  // The piece lies two folders down. A zip is read at its top or inside a single top folder, so
  // the search gets as far as zelk1295/ and misses art/.
  write_file("pack.zip", platform::testing_support::make_zip({{"zelk1295/art/ka-01.ans", "x"}, {"zelk1295/x", ""}}));
  std::string error;
  std::shared_ptr<platform::dos::Folder> zip = platform::dos::open_zip_folder("pack.zip", error);
  ASSERT_NE(zip, nullptr) << error;
  EXPECT_EQ(zip->find("KA-01.ANS"), std::nullopt);
  // A demo pack is passed in, yet the note does not offer it: telling where the person's own
  // pieces are comes first.
  EXPECT_EQ(zelkview::no_pieces_note(*zip, "/home/ann/pack.zip", std::string("/usr/share/zelk/pack")),
            "zelkview: none of the 26 pieces (KA-01.ANS to NE-02.ANS) is in /home/ann/pack.zip; they are in its "
            "folder 'zelk1295/art/', but a zip is read at its top, or in its one top folder, only: unzip it and give "
            "that folder with -C DIR");
}

TEST_F(PackFolder, OnePieceInAnyCaseIsAPackAndOtherFilesAreNot) {
  // Near misses: a further extension, and one that is a letter short.
  write_file("KA-01.ANS.bak", "x");
  write_file("KA-01.AN", "x");
  write_file("README.TXT", "x");
  EXPECT_EQ(zelkview::pieces_in(*platform::dos::current_directory()), 0);
  write_file("ne-02.ans", "x");
  EXPECT_EQ(zelkview::pieces_in(*platform::dos::current_directory()), 1);
  // One piece of the 26 is enough for the note to be empty.
  EXPECT_EQ(zelkview::no_pieces_note(*platform::dos::current_directory(), "/x", std::nullopt), "");
}

TEST_F(PackFolder, TheDemoPackHoldsAllOfThem) {
  std::filesystem::current_path(ZELK_PACK_DIR);
  EXPECT_EQ(zelkview::pieces_in(*platform::dos::current_directory()), 26);
}

}  // namespace
