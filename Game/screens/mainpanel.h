// The head-up panel of every game screen: the menu button, a caption, the
// player's gold counting towards its real value, and the gems beside it.
#pragma once

#include "UI/button.h"
#include "UI/control.h"
#include "UI/tardycounter.h"

#include "sprite/textsprite.h"

#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/signal.h"

#include <string>

namespace vek {

class Sprite;

class MainPanel : public Control {
public:
    explicit MainPanel(ControlIniter& initer);
    ~MainPanel() override;

    // Where gold and profit flights end, in screen points.
    static Vector2<int> gold_point() { return Vector2<int>(234, 56); }

    bool is_gold_counting() const;
    void hide_counters(bool hidden);
    void show_caption(bool shown);
    void set_caption(const std::string& text);
    // The gems play their arrival when their logic reads "state".
    void on_gold_arrived();

    const TardyCounter& gold_counter() const { return m_gold; }
    const TextSprite& gold_text() const { return m_gold_text; }
    const SharedPtr<Sprite>& gems() const { return m_gems; }
    Button& menu_button() { return m_menu_button; }
    Control& caption() { return m_caption; }

    void draw(Artist& artist) override;
    void on_shown_changed(bool shown) override;
    void on_attach() override;
    void load() override;

    // A click on the menu button, relayed from the main loop.
    Signal<void()> m_menu;

private:
    // The counter shows the profile's gold at once.
    void snap();

    Button m_menu_button;
    Control m_caption;
    TextSprite m_gold_text;
    SharedPtr<Sprite> m_gems;
    TardyCounter m_gold;
};

} // namespace vek
