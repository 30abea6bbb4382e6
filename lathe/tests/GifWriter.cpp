/*
 * Turns 0x00RRGGBB frames into the bytes of one looping animated GIF. Encode writes the header and
 * one global palette, then passes each frame's pixels through Index to palette numbers and through
 * Pixels to a compressed block. Index and the palette loop in Encode must keep the same colour
 * order, or the colours come out wrong. Shrink stands apart and can make frames smaller
 * beforehand.
 */
#include "GifWriter.h"

namespace gif {
namespace {

const int kR = 6, kG = 7, kB = 6;  // 252 colours

// Levels round down, so only 255 reaches a channel's top level. 0xFF8000 gives r 5, g 3, b 0 and
// index (5*7+3)*6+0 = 228, which the palette shows as 255, 127, 0.
uint8_t Index(uint32_t c) {
  const int r = (int)((c >> 16) & 0xFF) * (kR - 1) / 255, g = (int)((c >> 8) & 0xFF) * (kG - 1) / 255,
            b = (int)(c & 0xFF) * (kB - 1) / 255;
  return (uint8_t)((r * kG + g) * kB + b);
}

void Word(std::string& out, int v) {
  out += (char)(v & 0xFF);
  out += (char)((v >> 8) & 0xFF);
}

// LZW with literal codes only: a clear code before the table would widen the codes keeps them at
// nine bits. Larger than real compression, but a few lines and always valid.
void Pixels(std::string& out, const std::vector<uint8_t>& idx) {
  const int clear = 256, end = 257;
  std::string data;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](int code) {
    acc |= (uint32_t)code << bits;
    bits += 9;
    while (bits >= 8) {
      data += (char)(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  };
  put(clear);
  int run = 0;
  for (uint8_t i : idx) {
    // A decoder adds at most 249 entries for 250 literals, counting from 258, so its table stays
    // below 512, where codes would grow to ten bits.
    if (run == 250) {
      put(clear);
      run = 0;
    }
    put(i);
    ++run;
  }
  put(end);
  if (bits > 0) data += (char)(acc & 0xFF);
  out += (char)8;  // minimum code size
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = data.size() - at < 255 ? data.size() - at : 255;
    out += (char)n;
    out.append(data, at, n);
  }
  out += (char)0;
}

}  // namespace

std::string Encode(const std::vector<Frame>& frames, int delayCs) {
  std::string out = "GIF89a";
  const int w = frames.empty() ? 1 : frames[0].width, h = frames.empty() ? 1 : frames[0].height;
  Word(out, w);
  Word(out, h);
  out += (char)0xF7;  // global table of 256 entries
  out += (char)0;
  out += (char)0;
  for (int i = 0; i < 256; ++i) {
    const int r = i / (kG * kB), g = (i / kB) % kG, b = i % kB;
    const bool used = i < kR * kG * kB;
    out += (char)(used ? r * 255 / (kR - 1) : 0);
    out += (char)(used ? g * 255 / (kG - 1) : 0);
    out += (char)(used ? b * 255 / (kB - 1) : 0);
  }
  out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
  Word(out, 0);  // loop for ever
  out += (char)0;
  for (const Frame& f : frames) {
    // A frame unlike the first in size, or with the wrong pixel count, is left out silently.
    if (f.width != w || f.height != h || f.pixels.size() != (size_t)w * h) continue;
    out += "\x21\xF9\x04";
    out += (char)0;
    Word(out, delayCs);
    out += (char)0;
    out += (char)0;
    out += (char)0x2C;
    Word(out, 0);
    Word(out, 0);
    Word(out, w);
    Word(out, h);
    out += (char)0;
    std::vector<uint8_t> idx(f.pixels.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = Index(f.pixels[i]);
    Pixels(out, idx);
  }
  out += (char)0x3B;
  return out;
}

Frame Shrink(const Frame& f, int k) {
  Frame s;
  if (k < 1) k = 1;
  // Columns and rows that don't fill a block are dropped: width 5 with k 2 gives 2.
  s.width = f.width / k;
  s.height = f.height / k;
  s.pixels.resize((size_t)s.width * s.height);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx) {
          const uint32_t c = f.pixels[(size_t)(y * k + dy) * f.width + (x * k + dx)];
          r += (c >> 16) & 0xFF;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
        }
      const uint32_t n = (uint32_t)(k * k);
      s.pixels[(size_t)y * s.width + x] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
    }
  return s;
}

}  // namespace gif
