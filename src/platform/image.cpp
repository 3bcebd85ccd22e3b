// STUB: replaced by the real image loading and collision.
#include "platform/image.h"
namespace platform {
// Null for every input, empty data included, so a caller has to test the result before using it.
std::unique_ptr<Picture> DecodePng(std::span<const uint8_t>) { return nullptr; }
std::unique_ptr<Image> LoadImage(const AssetStore&, std::string_view, int32_t) { return nullptr; }
std::unique_ptr<Image> LoadAnimImage(const AssetStore&, std::string_view, int32_t, int32_t, int32_t, int32_t, int32_t) { return nullptr; }
std::unique_ptr<Image> ImageFromPicture(const Picture&, int32_t, int32_t, int32_t, int32_t, int32_t) { return nullptr; }
// The handle keeps half pixels: a width of 5 gives handleX 2.5.
void MidHandleImage(Image& image) { image.handleX = static_cast<float>(image.width) * 0.5f; image.handleY = static_cast<float>(image.height) * 0.5f; }
// The map is built from the image's address, not its pixels, and the frame number goes in without
// a range check.
PixelMap LockImage(const Image& image, int32_t frame) { return {&image, frame}; }
uint32_t ReadPixel(const PixelMap&, int32_t, int32_t) { return 0; }
bool ImagesCollide(const Image&, int32_t, int32_t, int32_t, const Image&, int32_t, int32_t, int32_t) { return false; }
}  // namespace platform
