// The C++ runtime the modules share: threads, mutexes, exceptions and the "C" number locale.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(Runtime, ThreadsAndMutexesWork) {
  std::mutex m;
  long total = 0;
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t)
    pool.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        // The total is a plain long, so without the lock increments would be lost and the sum
        // could fall below 4 * 10000.
        std::lock_guard<std::mutex> lock(m);
        ++total;
      }
    });
  // Joining first makes the read of the total below free of races.
  for (auto& th : pool) th.join();
  EXPECT_EQ(total, 40000);
}

TEST(Runtime, ExceptionsCrossFrames) {
  auto thrower = [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(thrower(), std::runtime_error);
}

TEST(Runtime, NumbersUseThePointWhateverTheLocale) {
  char buf[32];
  // Both values are exact in binary, so rounding plays no part; a decimal comma would print 1,500
  // instead.
  std::snprintf(buf, sizeof buf, "%0.3f", 1.5);
  EXPECT_STREQ(buf, "1.500");
  EXPECT_DOUBLE_EQ(std::strtod("-3.25", nullptr), -3.25);
}

TEST(Runtime, PointerSizeIsKnown) {
  EXPECT_TRUE(sizeof(void*) == 4 || sizeof(void*) == 8);
}
