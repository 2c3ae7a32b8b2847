// The inventory bar of the location and map screens: one slot for each
// entry of the current profile's thing list, laid out from the left edge.
// It shows the things, counts the pieces of things collected in pieces,
// magnifies the complete thing under the pointer, dims the held one and
// reports presses; what a press means is the quest's to decide.
#pragma once

#include "UI/control.h"

#include "sprite/textsprite.h"

#include "window/key.h"

#include "base/sharedobject.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <set>
#include <string>
#include <vector>

namespace vek {

class Sprite;
struct ThingData;

class Knapsack : public Control {
public:
    struct Slot {
        // Empty for a free slot.
        StrCache thing;
        // Neither drawn nor pressable.
        bool hidden = false;
        int count = 0;
        SharedPtr<Sprite> sprite;
    };

    explicit Knapsack(ControlIniter& initer);
    ~Knapsack() override;

    // A press or release of the left button on the bar.
    Signal<void(StrCache, KeyState)> thing_clicked;
    // Empty when the pointer leaves the things.
    Signal<void(StrCache)> thing_pointed;

    // A slot that already holds the thing keeps its count.
    void set_slot(unsigned index, const StrCache& thing, int count);
    void increment_count(int index);
    int index_of(const StrCache& thing) const;
    int select(const StrCache& thing);
    int selected() const { return m_selected; }
    bool is_complete(unsigned index) const;
    Sprite* slot_sprite(unsigned index) const;
    const std::vector<Slot>& slots() const { return m_slots; }
    // Shown again with the pick-up effect.
    void set_hidden(int index, bool hidden);
    // Drops the free slots; waits while a batch is open.
    void compact();
    void batch(bool begin);
    void set_enabled(bool enabled) { m_enabled = enabled; }
    const StrCache& pointed_thing() const { return m_pointed; }

    int slot_width() const;
    Vector2<int> slot_position(int index) const;
    // The centre of the thing's slot on the screen; false when no slot
    // holds the thing.
    bool thing_screen_point(const StrCache& thing, Vector2<int>& out) const;
    Vector2<float> slot_scale(int index) const;
    void snap_layout();
    // -1 when no thing's slot is under the local x.
    int slot_at(int x) const;
    // The counter of a slot, "" when it has none.
    std::string counter_text(int index) const;
    // The slot's counter laid out over its thing as it is drawn, no wider
    // than the slot; null when the slot shows none. The one caption serves
    // every slot in turn.
    TextSprite* slot_caption(int index);

    void draw(Artist& artist) override;
    void on_point() override;
    void on_unpoint() override;
    void on_mouse_move(const Vector2<int>& local) override;
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void on_detach() override;
    void load() override;

private:
    // Null for a thing the game data lacks, which is reported once: a
    // profile from older content must not end the game on every frame.
    const ThingData* thing_record(const StrCache& thing) const;
    StrCache thing_at(int x) const;
    void set_pointed(const StrCache& thing);
    void draw_slot(Artist& artist, int index);
    void on_ui_key(Key key, KeyState state);

    std::vector<Slot> m_slots;
    int m_selected = -1;
    bool m_enabled = true;
    StrCache m_pointed;
    SharedPtr<Sprite> m_appear_effect;
    TextSprite m_caption;
    // The caption's scale in the skin, which a wide slot keeps.
    Vector2<float> m_caption_scale{1, 1};
    int m_batch = 0;
    // The UI's keys, heard under touch while attached; the list holds no UI,
    // so ending it is safe with the UI gone first.
    Connections m_key_links{this};
    mutable std::set<StrCache> m_reported;
};

} // namespace vek
