// The base of every object that lives on a match-3 field: a counted object
// with a binary record, read from a skin node whose path it keeps, shown by
// one sprite, and attached to at most one field, which updates it, draws it
// layer by layer and drops it once it says it is dead.
#pragma once

#include "Game/data/gametypes.h"

#include "sprite/spritelogic.h"

#include "skin/skinio.h"
#include "skin/skinreaders.h"

#include "Math/vector2.h"

#include "base/intrusive.h"
#include "base/sharedobject.h"
#include "base/strcache.h"

#include <set>
#include <vector>

namespace vek {

class Artist;
class BStream;
class Field;
class Sprite;

class Item : public SharedObject, public AdvSkinIO {
public:
    // The layer an item is drawn in unless its kind says otherwise.
    static constexpr int k_default_layer = 7;

    // Dead and without a field until a field attaches it.
    Item();
    // Shares the source's sprite and connects nothing of its own.
    Item(const Item& other);
    Item& operator=(const Item&) = delete;
    ~Item() override;

    void write(BStream& stream) const override;
    // Reads the skin again from the stored path before the rest.
    void read(BStream& stream) override;

    // Called on every object when the map is moved on the grid.
    virtual void shift_cell(const Vector2<int>& delta);
    virtual Vector2<float> position() const;
    // Radians.
    virtual float rotation() const;
    virtual int layer() const;
    // True when the item is filed under every layer of its set, not just its
    // own layer.
    virtual bool has_prize() const;
    // Empties `out`, then every layer the item is drawn in.
    virtual void layers(std::set<int>& out) const;
    virtual Vector2<float> scale() const;
    virtual Vector2<float> draw_position() const;
    virtual float alpha() const;
    virtual void on_attach();
    virtual void on_game_start();
    // `state` starts as `proposed`; each object may change it.
    virtual void adjust_state(GameState proposed, GameState& state);
    virtual void on_half_way();
    virtual void on_detach();
    // Every event of the sprite's logic; the first equal awaited name goes.
    virtual void on_event(const SpriteLogic::Event& event);
    // Delivers every awaited event at once, newest first.
    virtual void flush_events();
    virtual bool is_in_view() const;
    // The base draws whatever layer it is asked for.
    virtual void draw(Artist& artist, int layer);
    // Ticks the sprite with the field clock; `dt` is for the kinds.
    virtual void update(int dt);
    // "size" and "sprite"; the kinds read their own keys after.
    void read_skin(const SkinPath& path) override;
    // Makes a copy of an item read from its skin, and never attached, the
    // same as an item read from that skin: the copy shares the sprites it
    // read, so it takes copies of its own.
    virtual void own_skin_sprites();

    // Only the field calls it, once the item is on its list.
    void attach(Field* field);
    void set_position(const Vector2<float>& position);
    void set_state_bits(int mask, int value);
    // The point in the item's extent, turned with the item.
    bool contains_point(const Vector2<float>& point) const;

    Field* field() const { return m_field; }
    bool is_dead() const { return m_dead; }
    void set_dead(bool dead) { m_dead = dead; }
    const Vector2<float>& size() const { return m_size; }
    // Null when the skin names none.
    Sprite* sprite() const { return m_sprite.get(); }
    const std::vector<StrCache>& awaited() const { return m_awaited; }
    // The item waits for an event of that name from its sprite.
    void await_event(const StrCache& name) { m_awaited.push_back(name); }

protected:
    Field* m_field = nullptr;
    bool m_dead = true;
    Vector2<float> m_size{0, 0};
    Vector2<float> m_scale{1, 1};
    Vector2<float> m_position{0, 0};
    SharedPtr<Sprite> m_sprite;
    std::vector<StrCache> m_awaited;

private:
    friend class Field;

    // The field lets go of the item; it has already had its detach hook.
    void detached() { m_field = nullptr; }
    void disconnect_sprite();
    // The item's sprite, whose events it then receives.
    void set_sprite(const SharedPtr<Sprite>& sprite);

    // The logic whose events this item receives; a copy connects to none.
    IntrusivePtr<SpriteLogic> m_logic;
};

// The object of the class the node at `path` names, read from that node;
// null for an empty value. The caller owns it.
template <class T>
void create_item_from_skin(const SkinPath& path, T*& out)
{
    create_from_skin(path, out);
}

} // namespace vek
