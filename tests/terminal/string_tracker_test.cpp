// What the output leaves open, and what closes it: kitty's graphics commands
// and their chunks, sixel images, other strings, cut off anywhere.
#include "platform/terminal/string_tracker.h"

#include <gtest/gtest.h>

#include <string>

using platform::terminal::StringTracker;

namespace {

// ST, the string terminator, is two bytes, Esc and a backslash. When the output stops between
// them, only the backslash is still owed.
const std::string kSt = "\x1b\\";
const std::string kEnd(platform::terminal::seq::kGraphicsUploadEnd);

// The closer depends on where the cut falls. Inside a graphics chunk it is ST, and kEnd follows if
// that chunk said m=1, since the upload still waits for its last chunk. After m=1 and a complete
// ST, kEnd alone is due. A cut sixel image gets the single byte 18h (CAN) instead of ST, unless
// its Esc has already gone out.
TEST(StringTracker, ClosesWhatTheOutputWasCutOffIn) {
  struct {
    const char* name;
    std::string taken;
    // The exact bytes expected; empty also means that the tracker must report itself at rest.
    std::string closer;
  } cases[] = {
      {"nothing", "", ""},
      {"cells", "\x1b[0m\x1b[1;1Htext\x1b[K", ""},
      {"a whole command", "\x1b_Ga=d,d=I,i=1995,q=2\x1b\\", ""},
      {"a lone chunk cut off", "\x1b_Ga=T,i=1995,m=0;AAAA", kSt},
      {"a first chunk cut off", "\x1b_Ga=T,i=1995,q=1,m=1;AAAA", kSt + kEnd},
      {"a chunk cut off after its Esc", "\x1b_Ga=T,i=1995,m=1;AAAA\x1b", "\\" + kEnd},
      {"between two chunks", "\x1b_Ga=T,i=1995,m=1;AAAA\x1b\\", kEnd},
      {"a middle chunk cut off", "\x1b_Ga=T,m=1;AAAA\x1b\\\x1b_Gq=1,m=1;BB", kSt + kEnd},
      {"the last chunk cut off", "\x1b_Ga=T,m=1;AAAA\x1b\\\x1b_Gq=1,m=0;BB", kSt},
      {"an upload ended", "\x1b_Ga=T,m=1;AAAA\x1b\\\x1b_Gm=0;BB\x1b\\\x1b[H", ""},
      {"cut off in its keys", "\x1b_Ga=T,i=19", kSt},
      {"an Esc inside stays inside", "\x1b_Ga=T,m=0;AA\x1b[AA", kSt},
      {"a sixel image cut off", "\x1bP9;1;0q\"1;1;720;400#0;2;0;0;0#0!720~-", "\x18"},
      {"a sixel image cut off in its ST", "\x1bP9;1;0q#0!720~\x1b", "\\"},
      {"a whole sixel image", "\x1bP9;1;0q#0!720~\x1b\\\x1b[2;1H", ""},
      {"a cancelled sixel image", "\x1bP9;1;0q#0!720~\x18", ""},
      {"an OSC ended by BEL", "\x1b]0;title\x07", ""},
      {"an OSC cut off", "\x1b]0;tit", kSt},
      {"a sequence cut off holds no string", "\x1b[38;2;1", ""},
  };
  for (const auto& c : cases) {
    StringTracker t;
    t.took(c.taken);
    EXPECT_EQ(t.closer(), c.closer) << c.name;
    EXPECT_EQ(t.at_rest(), c.closer.empty()) << c.name;
    // The closer goes back into the same tracker, as if it had been written, and must leave
    // nothing open, neither string nor upload.
    t.took(t.closer());
    EXPECT_TRUE(t.at_rest()) << c.name << ": its closer closes it";
    EXPECT_EQ(t.closer(), "") << c.name;
  }
}

// A graphics command's chunk is worth finishing before a stop; a sixel
// image or any other string is cut off at once.
TEST(StringTracker, TellsAChunkFromOtherStrings) {
  struct {
    std::string taken;
    // False between two chunks as well: in the third case the upload is unfinished, but no string
    // is open.
    bool chunk;
  } cases[] = {
      {"\x1b_Ga=T,m=1;AAAA", true},
      {"\x1b_Ga=T,m=1;AAAA\x1b", true},
      {"\x1b_Ga=T,m=1;AA\x1b\\", false},
      {"\x1bP9;1;0q#0!720~", false},
      {"\x1b]0;tit", false},
      {"\x1b[1;1H", false},
  };
  for (const auto& c : cases) {
    StringTracker t;
    t.took(c.taken);
    EXPECT_EQ(t.inside_chunk(), c.chunk) << testing::PrintToString(c.taken);
  }
}

TEST(StringTracker, FollowsBytesHoweverTheyAreSplit) {
  const std::string taken = "\x1b[H\x1b_Ga=T,i=1995,q=1,m=1;AAAA\x1b\\\x1b_Gq=1,m=1;BBBB\x1b\\\x1b_Gq=1,m=0;CC\x1b\\";
  // Runs up to and including the full size, so both the empty prefix and the whole output are
  // compared.
  for (std::size_t cut = 0; cut <= taken.size(); ++cut) {
    StringTracker whole, split;
    whole.took(taken.substr(0, cut));
    // One byte per call separates even the Esc and backslash of an ST, so the state has to carry
    // over from call to call. The view points at the loop variable and holds only for that call.
    for (char c : taken.substr(0, cut)) split.took(std::string_view(&c, 1));
    EXPECT_EQ(split.closer(), whole.closer()) << cut;
    EXPECT_EQ(split.inside_string(), whole.inside_string()) << cut;
  }
  StringTracker t;
  t.took(taken);
  EXPECT_TRUE(t.at_rest());
}

}  // namespace
