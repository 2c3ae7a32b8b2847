// A frame that shows one picture (a logo, a splash screen) and closes
// itself: after its lifetime, or at once when a key or button reaches it.
#pragma once

#include "UI/frame.h"

#include "Art/texture.h"

#include "res/reshandle.h"

namespace vek {

class IntroFrame : public Frame {
public:
    explicit IntroFrame(ControlIniter& initer);

    // Leaves the stack fading out: over the fade-out time, or, while the
    // picture is still fading in, over as long as that fade has run.
    void close();
    using Frame::close;
    // The texture of the frame's image sprite.
    void set_picture(const ResHandle<Texture>& picture);

    int appear_time() const { return m_appear_time; }
    int lifetime() const { return m_lifetime; }
    int fade_out_time() const { return m_fade_out_time; }

    // Every key and button is taken; a press closes the frame.
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void load() override;

private:
    int m_appear_time = 0;
    int m_lifetime = 1000;
    int m_fade_out_time = 0;
};

} // namespace vek
