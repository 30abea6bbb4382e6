// The PC key table every panel types through: a key's own character at any speed.
#include <gtest/gtest.h>

#include "PcKeys.h"

TEST(PcKeys, EveryKeyTypesTheCharacterOnItsCap) {
  struct Case {
    unsigned vk;
    bool shift;
    wchar_t ch;
  } cases[] = {
      {'G', false, L'G'}, {'G', true, L'G'},  {'0', false, L'0'}, {'3', true, L'#'},  {'8', true, L'*'},
      {0x60, false, L'0'}, {0x69, true, L'9'}, {0x6A, false, L'*'}, {0x6B, false, L'+'}, {0x6D, false, L'-'},
      {0x6E, false, L'.'}, {0x6F, false, L'/'}, {0xBA, false, L';'}, {0xBB, false, L'='}, {0xBB, true, L'+'},
      {0xBD, false, L'-'}, {0xBD, true, L'_'}, {0xBE, false, L'.'}, {0xBE, true, L'>'}, {0xBC, true, L'<'},
      {0xDB, false, L'['}, {0xDD, false, L']'}, {0x20, false, L' '},
      // Keys that type nothing: function, cursor, editing and modifier keys.
      {0x70, false, 0},   {0x25, false, 0},   {0x0D, false, 0},   {0x08, false, 0},   {0x2E, false, 0},
      {0x10, true, 0},    {0x6C, false, 0},   {0, false, 0},      {0xFFFFFFFFu, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(pckeys::TypedChar(c.vk, c.shift), c.ch) << c.vk << " " << c.shift;
}
