// krellix_plot_wave <in.wav> <out.png>: a picture of a sound's waveform, the envelope of each
// column's extremes with its RMS inside, on a time grid of 0.1 s (1 s for sounds longer than
// 10 s). A column holding a sample at full scale, where a sum was clipped, is marked red at
// both edges. Stereo is drawn as one signal of both channels.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "wav.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 240;

struct Rgb {
  uint8_t r, g, b;
};

bool WritePng(const char* path, const std::vector<Rgb>& pixels) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[static_cast<size_t>(y) * kWidth]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <in.wav> <out.png>\n", argv[0]);
    return 2;
  }
  const auto wav = snd::ReadWav(argv[1]);
  if (!wav || wav->samples.empty()) {
    std::fprintf(stderr, "%s: not a plain PCM WAV\n", argv[1]);
    return 1;
  }
  std::vector<Rgb> pixels(static_cast<size_t>(kWidth) * kHeight, Rgb{16, 18, 28});
  auto put = [&](int x, int y, Rgb c) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
      pixels[static_cast<size_t>(y) * kWidth + x] = c;
  };
  const size_t n = wav->samples.size();
  const double seconds = static_cast<double>(n) / wav->channels / wav->rate;
  const double grid = seconds > 10.0 ? 1.0 : 0.1;
  for (double t = grid; t < seconds; t += grid) {
    const int x = static_cast<int>(t / seconds * kWidth);
    for (int y = 0; y < kHeight; y += 2) put(x, y, Rgb{40, 44, 64});
  }
  const int mid = kHeight / 2;
  const double scale = (kHeight / 2 - 4);
  for (int x = 0; x < kWidth; ++x) {
    const size_t from = n * static_cast<size_t>(x) / kWidth;
    const size_t to = std::max(from + 1, n * static_cast<size_t>(x + 1) / kWidth);
    double lo = 1.0, hi = -1.0, power = 0.0;
    bool full = false;
    for (size_t i = from; i < to && i < n; ++i) {
      lo = std::fmin(lo, wav->samples[i]);
      hi = std::fmax(hi, wav->samples[i]);
      power += wav->samples[i] * wav->samples[i];
      full |= std::fabs(wav->samples[i]) >= 1.0;  // 32767 reads as 1
    }
    for (int y = 0; full && y < 6; ++y) {
      put(x, y, Rgb{255, 60, 60});
      put(x, kHeight - 1 - y, Rgb{255, 60, 60});
    }
    const double rms = std::sqrt(power / static_cast<double>(to - from));
    for (int y = mid - static_cast<int>(hi * scale); y <= mid - static_cast<int>(lo * scale); ++y) {
      put(x, y, Rgb{90, 170, 255});
    }
    for (int y = mid - static_cast<int>(rms * scale); y <= mid + static_cast<int>(rms * scale);
         ++y) {
      put(x, y, Rgb{200, 230, 255});
    }
    put(x, mid, Rgb{255, 255, 255});
  }
  return WritePng(argv[2], pixels) ? 0 : 1;
}
