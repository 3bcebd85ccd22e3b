// STUB: replaced by the real mixer (this is the silent layer).
#include "platform/audio.h"
namespace platform {
struct Sound { int dummy = 0; };
std::unique_ptr<Pcm> DecodeWav(std::span<const uint8_t>) { return nullptr; }
std::unique_ptr<Pcm> DecodeOgg(std::span<const uint8_t>) { return nullptr; }
Audio::Audio() {}
Audio::~Audio() {}
bool Audio::Open() { return false; }
bool Audio::silent() const { return true; }
SoundHandle Audio::LoadSound(const AssetStore&, std::string_view, int32_t) { return std::make_shared<Sound>(); }
void Audio::PreloadSound(const AssetStore&, std::string_view, int32_t) {}
void Audio::FreeSound(SoundHandle& sound) { sound.reset(); }
Channel Audio::CueSound(const SoundHandle&) { static Channel next = 1; return next++; }
void Audio::SetChannelVolume(Channel, float) {}
void Audio::ResumeChannel(Channel) {}
void Audio::PauseChannel(Channel) {}
void Audio::StopChannel(Channel) {}
bool Audio::ChannelPlaying(Channel) { return false; }
void Audio::MixForTest(std::span<int16_t> out) { for (auto& s : out) s = 0; }
bool Audio::OpenForTest(int32_t, int32_t) { return false; }
}  // namespace platform
