// One story scene of the game data, slide by slide: each slide a picture
// that plays itself in and out through its "state" variable and reports
// its progress by logic events ("phase", "swap"), an optional cap laid over
// it once the player moves on, and a text. The player advances a ready
// slide with a click, Return or space; "skip" cuts the scene short, and
// once every slide is shown any key or button closes it to black.
#pragma once

#include "Game/data/gamerecords.h"

#include "UI/button.h"
#include "UI/frame.h"

#include "sprite/spritelogic.h"

#include "base/sharedobject.h"

#include <vector>

namespace vek {

class Sprite;

class SceneFrame : public Frame {
public:
    // Bits of the frame sprite's state word that the skin's conditions read.
    static constexpr int k_picture_bit = 0x10;
    static constexpr int k_text_page_bit = 0x20;
    static constexpr int k_text_bits = 0xf0;

    SceneFrame(int scene, ControlIniter& initer);
    ~SceneFrame() override;

    int scene() const { return m_scene; }
    bool ready() const { return m_ready; }
    bool finished() const { return m_finished; }
    int phase() const { return m_phase; }
    unsigned next_index() const { return m_next; }
    const SharedPtr<Sprite>& slide() const { return m_slide; }
    const SharedPtr<Sprite>& cap() const { return m_cap; }

    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void on_detach() override;
    // The skin's "music" replaces the scene's own unless it is "empty".
    void load() override;

    // Shows the next slide, or marks the scene finished.
    void next_slide();
    // The player's "continue" on a ready slide.
    void advance();
    // Closes the frame to black, once.
    void finish();

private:
    void on_slide_event(const Sprite* slide, const SpriteLogic::Event& event);
    // The picture the slide is shown with; null for a text page, which is
    // also what a slide becomes whose picture cannot be loaded or has no
    // container to go into.
    Sprite* picture_of(unsigned index);
    // The container of slides and caps in the frame's sprite; null without.
    Sprite* slides();
    void set_state_bits(int mask, int value);
    // Between the end of the attach and the detach, unless closing.
    bool live() const { return m_shown && !m_closing; }

    SharedPtr<Sprite> m_slide;
    SharedPtr<Sprite> m_cap;
    int m_phase = -1;
    bool m_ready = false;
    bool m_finished = false;
    Button m_skip;
    int m_scene;
    unsigned m_next = 0;
    // The scene's slides, copied: their handles load on first use.
    std::vector<SlideData> m_slides;
    MusicTrack m_scene_music;
    bool m_shown = false;
    bool m_closing = false;
    bool m_reported_no_slides = false;
};

} // namespace vek
