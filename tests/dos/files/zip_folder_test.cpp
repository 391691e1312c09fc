// A pack's zip archive as TYPE's folder: names found as in a directory, the
// one folder at the top entered, and every way an archive can be wrong.
#include "platform/dos/files/zip_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/files/real_folder.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/screen_dump.h"
#include "platform/libc/console.h"
#include "tests/support/run_body.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/zip_writer.h"

using namespace platform;
using namespace platform::dos;
using testing_support::make_zip;
using testing_support::run_body;
using testing_support::ZipEntry;

namespace {

class ZipFolder : public testing_support::InTemporaryDirectory {
 protected:
  // The archive of `entries` (or of `bytes`) opened as the folder of `tm`'s
  // runs; false with the error when it is refused.
  static bool use_zip(TestMachine& tm, const std::string& bytes, std::string& error) {
    testing_support::write_file("pack.zip", bytes);
    tm.settings.pack = open_zip_folder("pack.zip", error);
    return tm.settings.pack != nullptr;
  }
  static void use_zip(TestMachine& tm, const std::vector<ZipEntry>& entries) {
    std::string error;
    ASSERT_TRUE(use_zip(tm, make_zip(entries), error)) << error;
  }
  // The screen's first rows after the command lines, each run through system.
  static std::string after(TestMachine& tm, std::initializer_list<const char*> lines, int rows = 2) {
    run_body(tm, [&] {
      libc::clrscr();
      for (const char* line : lines) libc::system(line);
    });
    std::string out;
    for (int row = 1; row <= rows; ++row) {
      std::string text = headless::text_at(tm.machine.vga, 1, row, 80);
      out += text.substr(0, text.find_last_not_of(' ') + 1) + "|";
    }
    return out;
  }
};

struct Layout {
  const char* what;
  std::vector<ZipEntry> entries;
  const char* command;
  const char* shows;  // the first two rows, each ended with '|'
};

void PrintTo(const Layout& c, std::ostream* os) { *os << c.what; }

class ZipLayouts : public ZipFolder, public testing::WithParamInterface<Layout> {};

TEST_P(ZipLayouts, TypeFindsWhatADirectoryWouldHold) {
  TestMachine tm;
  use_zip(tm, GetParam().entries);
  EXPECT_EQ(after(tm, {GetParam().command}), GetParam().shows) << headless::dump_screen(tm.machine.vga);
}

const char* const kNotFound = "File not found - KA-01.ANS||";
const char* const kDenied = "Access denied||";

INSTANTIATE_TEST_SUITE_P(
    Archives, ZipLayouts,
    testing::Values(
        Layout{"stored_any_case", {{"ka-01.ans", "stored"}}, "TYPE KA-01.ANS", "stored||"},
        Layout{"deflated",
               {{"KA-01.ANS", std::string(300, 'd'), true}},
               "type ka-01.ans",
               "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd|"
               "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd|"},
        Layout{"exact_spelling_first", {{"ka-01.ans", "lower"}, {"KA-01.ANS", "upper"}}, "TYPE ka-01.ans", "lower||"},
        Layout{"first_in_byte_order", {{"ka-01.ans", "lower"}, {"Ka-01.ans", "mixed"}}, "TYPE KA-01.ANS", "mixed||"},
        Layout{"inside_one_top_folder",
               {{"zelk1295/", ""}, {"zelk1295/ka-01.ans", "inside"}},
               "TYPE KA-01.ANS",
               "inside||"},
        Layout{"top_folder_without_its_entry",
               {{"zelk/ka-01.ans", "in"}, {"zelk/ka-02.ans", "x"}},
               "TYPE KA-01.ANS",
               "in||"},
        Layout{"dos_backslashes", {{"ZELK\\KA-01.ANS", "dos"}}, "TYPE KA-01.ANS", "dos||"},
        Layout{"mac_metadata_left_aside",
               {{"pack/KA-01.ANS", "mac"}, {"__MACOSX/pack/._KA-01.ANS", "fork"}},
               "TYPE KA-01.ANS",
               "mac||"},
        Layout{"two_top_folders", {{"a/KA-01.ANS", "a"}, {"b/KA-02.ANS", "b"}}, "TYPE KA-01.ANS", kNotFound},
        Layout{
            "a_file_beside_the_top_folder", {{"zelk/KA-01.ANS", "in"}, {"README", "r"}}, "TYPE KA-01.ANS", kNotFound},
        Layout{"deeper_than_the_top_folder",
               {{"zelk/art/KA-01.ANS", "deep"}, {"zelk/x", ""}},
               "TYPE KA-01.ANS",
               kNotFound},
        Layout{"a_path_is_not_looked_up",
               {{"art/KA-01.ANS", "deep"}, {"x", ""}},
               "TYPE art/KA-01.ANS",
               "File not found - art/KA-01.ANS||"},
        // Names that climb out of the archive, or hide a NUL, are never used.
        Layout{"parent", {{"../KA-01.ANS", "out"}}, "TYPE KA-01.ANS", kNotFound},
        Layout{"parent_inside", {{"zelk/../KA-01.ANS", "out"}}, "TYPE KA-01.ANS", kNotFound},
        Layout{"absolute", {{"/KA-01.ANS", "out"}}, "TYPE KA-01.ANS", kNotFound},
        Layout{"absolute_dos", {{"\\KA-01.ANS", "out"}}, "TYPE KA-01.ANS", kNotFound},
        Layout{"drive_letter", {{"C:KA-01.ANS", "out"}}, "TYPE KA-01.ANS", kNotFound},
        Layout{"drive_letter_root", {{"c:\\zelk\\KA-01.ANS", "out"}}, "TYPE KA-01.ANS", kNotFound},
        Layout{"nul_in_the_name", {{std::string("KA-01.ANS\0.txt", 14), "nul"}}, "TYPE KA-01.ANS", kNotFound},
        // Entries there but not to be read.
        Layout{"encrypted", {{"KA-01.ANS", "secret", false, 1}}, "TYPE KA-01.ANS", kDenied},
        Layout{"unknown_method", {{"KA-01.ANS", "bzip2?", false, 0, 12}}, "TYPE KA-01.ANS", kDenied},
        Layout{"symbolic_link",
               {{"KA-01.ANS", "KA-02.ANS", false, 0, -1, 0120777}, {"KA-02.ANS", "target"}},
               "TYPE KA-01.ANS",
               kDenied},
        Layout{"directory", {{"KA-01.ANS/", ""}, {"KA-02.ANS", "x"}}, "TYPE KA-01.ANS", kDenied},
        Layout{"folder_inside", {{"KA-01.ANS/x", "x"}, {"KA-02.ANS", "x"}}, "TYPE KA-01.ANS", kDenied},
        // Entries sharing one local header (the overlapping zip bomb): each
        // read is the one entry's, streamed as any other.
        Layout{"overlapping",
               {{"KA-01.ANS", "shared", true}, {"KA-02.ANS", "shared", true, 0, -1, 0100644, 0}},
               "TYPE KA-02.ANS",
               "shared||"}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.what); });

struct Damage {
  const char* what;
  std::string bytes;
  const char* error;
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.what; }

class DamagedZip : public ZipFolder, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedZip, IsRefusedWithWhatIsWrong) {
  TestMachine tm;
  std::string error;
  EXPECT_FALSE(use_zip(tm, GetParam().bytes, error));
  EXPECT_EQ(error, GetParam().error);
}

const std::string kGood = make_zip({{"KA-01.ANS", "first piece", true}, {"KA-02.ANS", "second piece"}});
const char* const kNotAZip = "not a zip archive";
const char* const kCutShort = "a zip archive cut short";
const char* const kSplit = "one part of a zip archive split across disks";

std::string with_byte(std::string bytes, std::size_t at, char c) {
  bytes.at(at) = c;
  return bytes;
}

// A damaged zip whose entry's name starts with Esc.
std::string with_escape_in_its_name() {
  std::string bytes = with_byte(make_zip({{"KA-01.ANS", "x"}}), 0, 'X');
  return with_byte(bytes, bytes.rfind("KA-01.ANS"), '\x1b');
}

// The end record's 16-bit field at `offset` set to `value`; with `comment`
// appended as the archive's comment (its length set).
std::string with_end_field(std::string bytes, std::size_t offset, unsigned value) {
  std::size_t end = bytes.rfind("PK\5\6");
  bytes.at(end + offset) = static_cast<char>(value & 0xff);
  bytes.at(end + offset + 1) = static_cast<char>(value >> 8);
  return bytes;
}
std::string with_comment(const std::string& bytes, const std::string& comment) {
  return with_end_field(bytes, 20, static_cast<unsigned>(comment.size())) + comment;
}
const std::string kEmptyZip = std::string("PK\5\6") + std::string(18, '\0');

INSTANTIATE_TEST_SUITE_P(
    Archives, DamagedZip,
    testing::Values(
        Damage{"empty_file", "", kNotAZip}, Damage{"text", "KA-01.ANS is a piece\n", kNotAZip},
        Damage{"cut_to_one_byte", kGood.substr(0, 1), kNotAZip},
        Damage{"cut_in_half", kGood.substr(0, kGood.size() / 2), kCutShort},
        Damage{"cut_in_its_comment", with_comment(kGood, "zELK 1995").substr(0, kGood.size() + 5), kCutShort},
        Damage{"empty_cut_short", kEmptyZip.substr(0, 21), kCutShort},
        Damage{"no_file_in_it", kEmptyZip, "a zip archive with no file in it"},
        Damage{"on_a_second_disk", with_end_field(kGood, 4, 1), kSplit},
        Damage{"list_on_another_disk", with_end_field(kGood, 6, 2), kSplit},
        Damage{"part_of_the_entries_here", with_end_field(kGood, 8, 1), kSplit},
        Damage{"first_part_of_a_split_one", "PK\7\x08" + kGood.substr(0, kGood.size() / 2), kSplit},
        Damage{"list_damaged", with_byte(kGood, kGood.find("PK\1\2", 0) + 2, 'X'),
               "its list of files is damaged or cut short"},
        Damage{"local_header_damaged", with_byte(kGood, 2, 'X'), "the entry 'KA-01.ANS' is damaged"},
        Damage{"name_shown_without_control_bytes", with_escape_in_its_name(), "the entry '^[A-01.ANS' is damaged"}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.what); });

// Cut anywhere in its end record, or just before it, an archive is one cut
// short (minizip alone opens most of these as an archive with no files).
TEST_F(ZipFolder, CutAtEveryByteOfItsEndRecordIsCutShort) {
  for (const std::string& whole : {kGood, with_comment(kGood, "zELK")}) {
    for (std::size_t cut = 1; cut <= 22; ++cut) {
      TestMachine tm;
      std::string error;
      EXPECT_FALSE(use_zip(tm, whole.substr(0, whole.size() - cut), error)) << cut;
      EXPECT_EQ(error, kCutShort) << cut;
    }
  }
  // Whole, with or without its comment, and with bytes after it, as some
  // tools leave: opened.
  for (const std::string& whole : {kGood, with_comment(kGood, "zELK"), kGood + "trailing"}) {
    TestMachine tm;
    std::string error;
    EXPECT_TRUE(use_zip(tm, whole, error)) << error;
  }
}

// An archive cut short while the run goes on (a download still being
// written, a disk that fills): a piece it no longer holds is a data error,
// as a bad sector was on DOS, never a file that may not be read.
TEST_F(ZipFolder, APieceCutOffUnderTheRunIsADataError) {
  // Pieces larger than what the stream buffers, so that the second's bytes
  // are read from the file when it is shown.
  const std::string piece(100'000, 'x');
  TestMachine tm;
  use_zip(tm, {{"KA-01.ANS", piece}, {"KA-02.ANS", piece}});
  std::size_t second = make_zip({{"KA-01.ANS", piece}}).find("PK\1\2");
  ASSERT_EQ(truncate("pack.zip", static_cast<off_t>(second + 10)), 0);
  EXPECT_EQ(after(tm, {"TYPE KA-02.ANS"}), "Data error reading file KA-02.ANS||");
}

// Bytes that stop being readable part way (here a piece whose stored bytes
// no longer match their CRC) are shown as far as they came, then the error.
TEST_F(ZipFolder, DataThatDoesNotMatchItsCrcIsADataError) {
  std::string bytes = make_zip({{"KA-01.ANS", "changed piece"}});
  bytes[bytes.find("changed")] = 'C';
  TestMachine tm;
  std::string error;
  ASSERT_TRUE(use_zip(tm, bytes, error)) << error;
  EXPECT_EQ(after(tm, {"TYPE KA-01.ANS", "TYPE KA-01.ANS"}, 4),
            "Changed piece|Data error reading file KA-01.ANS|Changed piece|Data error reading file KA-01.ANS|");
}

// The entry is inflated as TYPE reads it, block by block with the display
// served between: a break at the third serve leaves two blocks shown, and
// nothing of the rest was ever inflated onto the screen.
TEST_F(ZipFolder, AnEntryIsStreamedAndCtrlCStopsIt) {
  TestMachine tm;
  use_zip(tm, {{"LONG.ANS", std::string(2 * 16384 - 5, 'x') + "MARK!" + std::string(5'000'000, 'y'), true}});
  tm.host.break_while_working(3);
  run_body(tm, [&] {
    libc::clrscr();
    libc::system("TYPE LONG.ANS");
  });
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(headless::text_at(vga, 44, 24, 8), "MARK!^C ") << headless::dump_screen(vga);
  EXPECT_EQ(headless::dump_screen(vga).find('y'), std::string::npos);
}

// A piece stops at its first Ctrl-Z in a zip too, and a second TYPE of the
// same entry reads it again from its start.
TEST_F(ZipFolder, StopsAtCtrlZAndReadsAgain) {
  TestMachine tm;
  use_zip(tm, {{"KA-01.ANS", "art\x1aSAUCE00", true}});
  EXPECT_EQ(after(tm, {"TYPE KA-01.ANS", "TYPE KA-01.ANS"}), "artart||");
}

// Where the files named are in an archive that is read higher up than them:
// the folder holding the most of them, as a path from the archive's top.
TEST_F(ZipFolder, TellsTheDeeperFolderThatHoldsTheNamedFiles) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"two_down_in_the_top_folder", {{"zelk/art/ka-01.ans", "x"}, {"zelk/README", "r"}}, "zelk/art/"},
      {"two_down_at_the_top", {{"a/b/KA-01.ANS", "x"}, {"README", "r"}}, "a/b/"},
      {"the_folder_with_most",
       {{"z/old/KA-01.ANS", "x"}, {"z/new/KA-01.ANS", "x"}, {"z/new/NE-02.ANS", "x"}, {"z/x", ""}},
       "z/new/"},
      {"dos_backslashes", {{"ZELK\\ART\\KA-01.ANS", "x"}, {"x", ""}}, "ZELK/ART/"},
      {"unprintable_folder_name", {{"p\x1b]0;t\x07/KA-01.ANS", "x"}, {"x", ""}}, "p^[]0;t^G/"},
      {"folder_names_past_ascii",
       {{"Kunstpaket-\xc3\x9c/\xe3\x82\xa2\xe2\x80\xae\x9b/KA-01.ANS", "x"}, {"x", ""}},
       "Kunstpaket-\xc3\x9c/\xe3\x82\xa2[U+202E]?/"},
      {"where_they_are_read", {{"zelk/KA-01.ANS", "x"}}, std::nullopt},
      {"other_files_deeper", {{"a/b/README", "x"}, {"c", ""}}, std::nullopt},
      {"mac_metadata_only", {{"KA-01.ANS", "x"}, {"__MACOSX/a/._KA-01.ANS", "fork"}}, std::nullopt},
  };
  const std::vector<std::string_view> names = {"KA-01.ANS", "NE-02.ANS"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    testing_support::write_file("pack.zip", make_zip(c.entries));
    std::shared_ptr<Folder> zip = open_zip_folder("pack.zip", error);
    ASSERT_NE(zip, nullptr) << error;
    EXPECT_EQ(zip->deeper_folder_holding(names), c.folder);
  }
  EXPECT_EQ(current_directory()->deeper_folder_holding(names), std::nullopt);
}

}  // namespace
