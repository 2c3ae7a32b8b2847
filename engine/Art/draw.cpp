#include "Art/draw.h"

namespace vek {

namespace {

std::uint32_t channel_byte(float channel)
{
    const float scaled = channel * 255.0f;
    // Through a signed integer: negative channels wrap like the unsigned
    // conversion was meant to, without its undefined behaviour.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFF;
}

} // namespace

Draw::Draw(const std::string& name) : Service(name)
{
    s_current = this;
}

Draw::~Draw()
{
    if (s_current == this)
        s_current = nullptr;
}

std::uint32_t Draw::pack_color(const Color& color) const
{
    return pack_bytes(color);
}

std::uint32_t Draw::pack_bytes(const Color& color)
{
    return channel_byte(color.r) | channel_byte(color.g) << 8 | channel_byte(color.b) << 16 |
           channel_byte(color.a) << 24;
}

} // namespace vek
