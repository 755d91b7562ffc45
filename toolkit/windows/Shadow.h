#pragma once

#include <atomic>
#include <cstdint>

namespace toolkit {

// How ShadowText draws its shadow; one setting for the whole window system.
struct ShadowSettings
{
    // Blur passes over the shadow mask; a negative count gives a grey shadow without blur.
    std::atomic<int> m_iPasses{0};
    // 0 … 256: how dark the shadow is.
    std::atomic<int> m_iOpacity{0};
    // Where the text stands from its shadow (the text is drawn at x − x offset).
    std::atomic<int> m_iXOffset{0}, m_iYOffset{0};
};

// The opacity of a percentage: percent × 256 ÷ 100 of the percent's low 24 bits. A value
// above 256 would turn the darkening over into garbage, so it stops at 256.
int ShadowOpacity(int percent);

// The shadow strength of one mask pixel (255 none … 0 full) and the darkened channel.
inline int ShadowStrength(int mask, int opacity)
{
    const int m = 255 - ((255 - mask) * opacity) / 256;
    return m < 0 ? 0 : (m > 255 ? 255 : m);
}
inline std::uint8_t Darken(std::uint8_t channel, int strength)
{
    return static_cast<std::uint8_t>(channel * (strength + 1) / 256);
}

// One blur pass over a grey mask held in the green channel of 0x00RRGGBB pixels: every
// interior pixel becomes the integer mean of its 3 × 3 neighbourhood. Edge pixels stay.
void BlurPass(std::uint32_t* pixels, int width, int height, std::uint8_t* scratch);

} // namespace toolkit
