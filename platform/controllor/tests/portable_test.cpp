#include <gtest/gtest.h>
TEST(Portable, Placeholder) {}
