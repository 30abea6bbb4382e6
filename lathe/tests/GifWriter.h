// An animated GIF of a run's screenshots, so that a CI log's reader can watch it: frames of one
// size, 0x00RRGGBB top-down, shown `delayCs` hundredths of a second each, looping.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gif {

struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The GIF file's bytes; frames are drawn in a fixed 6x7x6 colour cube (no dithering).
std::string Encode(const std::vector<Frame>& frames, int delayCs);
// `frame` scaled down by an integer factor (averaging each block).
Frame Shrink(const Frame& frame, int factor);

}  // namespace gif
