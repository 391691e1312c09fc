// The keys a display gathered, into the keyboard up to the break key.
#include "platform/display/typed_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::machine::Key;
using platform::machine::Keyboard;

namespace {

// Pushes gathered keys into a fresh Keyboard and reads back the bytes a program would get,
// comparing them and the reported break with each case.
TEST(TypedKeys, TheKeysGoInOrderUpToTheBreakKeyWhichIsReportedAndDropsWhatFollows) {
  // A key is its character and its scan code; Ctrl-C is character 3 on the C key. In the second
  // case a is queued, Ctrl-C reports the break, and b is lost.
  const Key a{'a', 0x1E}, b{'b', 0x30}, ctrl_c{0x03, 0x2E};
  struct Case {
    const char* name;
    std::vector<Key> gathered;
    const char* queued;  // the bytes a program reads
    bool broke;
  };
  const Case cases[] = {
      {"no break", {a, b}, "ab", false},
      {"a break between", {a, ctrl_c, b}, "a", true},
      {"a break first", {ctrl_c, a}, "", true},
      {"nothing", {}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Key> keys = c.gathered;
    Keyboard keyboard;
    EXPECT_EQ(platform::display::push_up_to_break(keys, keyboard), c.broke);
    EXPECT_TRUE(keys.empty()) << "what was gathered is all taken";
    std::string queued;
    while (keyboard.has_byte()) queued += static_cast<char>(keyboard.take_byte());
    EXPECT_EQ(queued, c.queued);
  }
}

}  // namespace
