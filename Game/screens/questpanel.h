// The bottom panel of the location and map screens: the knapsack, the hint
// button with its charge gauge and the notepad, kept in step with the
// quest. Every quest signal it hears is connected deferred, so its handlers
// run from the main loop, in the order of the emissions, once the quest
// code that emitted them has returned.
#pragma once

#include "Game/screens/knapsack.h"
#include "Game/screens/notepad.h"

#include "UI/button.h"
#include "UI/control.h"

#include "window/key.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

namespace vek {

class ImageSprite;
class PlayFrame;
class Sprite;

class QuestPanel : public Control {
public:
    // The gauge's height in pixels, reached at a full charge.
    static constexpr int k_gauge_height = 72;

    // The host's effect layer gets the flying things and the effects.
    QuestPanel(PlayFrame* host, ControlIniter& initer);
    ~QuestPanel() override;

    void on_attached() override;
    void on_detach() override;

    void on_thing_clicked(StrCache thing, KeyState state);
    void on_hint_clicked();
    void on_thing_selected(StrCache thing);
    void on_task_added(StrCache task);
    void on_task_removed(StrCache task);
    // With effects, the change that fills the charge is announced.
    void set_hint_charge(int charge, bool effects);
    // `index` is the thing's entry in the profile's list after the gift.
    void on_thing_given(StrCache thing, unsigned long index, SharedPtr<Sprite> from);
    void add_thing(StrCache thing, unsigned long index);
    void on_thing_removed(StrCache thing);

    // The gauge's pixels for a charge.
    static int gauge_fill(int charge);

    Knapsack& knapsack() { return m_knapsack; }
    Button& hint() { return m_hint; }
    Notepad& notepad() { return m_notepad; }

private:
    // A still copy of the source, placed on the screen where the source
    // shows, flown off through the host's effect layer.
    void fly_copy(Sprite& from);
    void merge_effect(Sprite* into, const char* path);
    ImageSprite* filler() const;
    void disconnect_quest();

    // Set first in the destructor: calls still queued then return at once.
    bool m_closing = false;
    PlayFrame* m_host;
    Knapsack m_knapsack;
    Button m_hint;
    Notepad m_notepad;
    // The quest's signals the panel hears, while attached.
    Connections m_quest_links{this};
};

} // namespace vek
