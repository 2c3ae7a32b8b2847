// The engine-wide draw service: clears the frame buffer and packs colours
// into the vertex form of its back end. One exists at a time.
#pragma once

#include "Math/color.h"
#include "mainframe/service.h"

#include <cstdint>
#include <string>

namespace vek {

class Draw : public Service {
public:
    // Becomes the current draw service.
    explicit Draw(const std::string& name);
    // Null again when this was the current one.
    ~Draw() override;
    Draw(const Draw&) = delete;
    Draw& operator=(const Draw&) = delete;

    // Clears the window's frame buffer with the colour.
    virtual void clear(const Color& color) = 0;
    // The packed vertex colour. The default is pack_bytes, the form the
    // batch vertices of every back end use.
    virtual std::uint32_t pack_color(const Color& color) const;

    // Each channel times 255 truncated toward zero, its low byte kept (no
    // clamping: 1.5 wraps to 126, -0.5 to 129); red in the lowest byte,
    // alpha in the highest, so 0xAABBGGRR as a number. A channel with no
    // 32-bit integer value (NaN, infinite, too large) gives 0.
    static std::uint32_t pack_bytes(const Color& color);

    static Draw* current() { return s_current; }
    // Through the current service; pack_bytes without one.
    static std::uint32_t pack_current(const Color& color)
    {
        return s_current ? s_current->pack_color(color) : pack_bytes(color);
    }

private:
    static inline Draw* s_current = nullptr;
};

} // namespace vek
