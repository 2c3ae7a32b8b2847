// The drawable node of the sprite tree and the base of every sprite kind:
// placement, colour, render state, picking, an optional logic and deformer,
// ordered children, and the lazily recomputed world transform and quads.
// Sprite files load as this type and every user gets a deep copy.
#pragma once

#include "sprite/spritebase.h"
#include "Art/spritequads.h"

#include "Math/color.h"
#include "Math/matrix.h"
#include "Math/rect.h"
#include "Math/vector2.h"

#include "res/resrecord.h"

#include "base/intrusive.h"

#include <list>
#include <string>

namespace vek {

class Artist;
class SpriteDeformer;

enum class SpriteShape : int { rectangle = 0, ellipse = 1, visible = 2, parent = 3 };

// Inherit flags.
enum : int {
    IF_NONE = 0,
    IF_TRANSFORMATION = 1,
    IF_RECT = 8,
    IF_COLOR = 16,
    IF_STATE = 32,
    IF_DEFAULT = 32,
    IF_GLOBALCOLOR = 256,
    IF_ALL = 255,
    IF_ACCEPTOR = 65536,
};
// The parent's deformer deforms this sprite's vertices too.
constexpr int k_inherit_deformer = 0x80;

// Property ids.
enum : int {
    SP_POSITION = 1000,
    SP_ROTATION = 1001,
    SP_SCALE = 1002,
    SP_SIZE = 1010,
    SP_PIVOT = 1011,
    SP_COLOR = 1020,
    SP_ALPHA = 1021,
    SP_BLEND = 1022,
    SP_VISIBLE = 1030,
};

class Sprite : public SpriteBase, public Resource {
public:
    // Sprite files load under this type, whatever class they hold.
    using SkinResource = Sprite;
    using ChildFunction = std::function<void(Sprite*)>;
    using Collector = SpriteBase::Collector;

    enum class Clickability : int { none = 0, childs = 1, full = 2 };

    // Parts of the valid mask.
    enum : int {
        valid_transform = 1,
        valid_geometry = 2,
        valid_color = 4,
        valid_texcoords = 8,
        valid_layout = 0x100,
        valid_all = -1,
    };

    Sprite();
    // A deep copy inside a CloneScope.
    Sprite(const Sprite& other);
    ~Sprite() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;

    // --- Node operations.
    Sprite* root_sprite() override;
    Sprite* sprite() override { return this; }
    const Sprite* sprite() const override { return this; }
    bool is_finished() const override;
    SpriteLogic* logic() override;
    bool visit_logics(const LogicVisitor& visitor) override;
    void visit(const Visitor& visitor, int flags) override;
    void drop_temporary() override;
    void update(const SpriteTick& tick) override;
    void state_changed() override;
    void activity_changed(bool active) override;
    void start() override;
    void parent_changed() override;
    void reset(bool deep) override;
    void collect_resources(const Collector& collector) override;

    // --- Sprite operations.
    virtual void visit_sprites(const ChildFunction& visitor, int flags);
    int property(unsigned operation, int id, void* data) override;
    virtual void visibility_changed(bool visible);
    virtual void on_killed() {}
    virtual void resolver_changed();
    // Something the texts below read from has changed: each child in order
    // hears it, and the texts lay themselves out again.
    virtual void handler_changed();
    virtual void draw_self(Artist&) {}
    virtual void after_children(Artist&) {}
    // Asked after draw_self: false leaves the children undrawn this time.
    virtual bool draws_children() const { return true; }
    virtual void load_resources();
    void load_dependencies() override { load_resources(); }
    virtual bool hit_test(const Vector2<float>& world_point);
    virtual void recompute(int mask);
    // Kinds fill `quads` in local space here and may widen the mask.
    virtual void rebuild_geometry(int&) {}
    virtual void on_invalidate(int mask);

    // --- Tree.
    void add_child(const SharedPtr<Sprite>& child, const Sprite* before = nullptr);
    void remove_child(Sprite* child);
    void reorder_child(const Sprite* child, const Sprite* before);
    void clear_children();
    void clear_content();
    Sprite* first_child() const;
    Sprite* previous_child(const Sprite* child) const;
    Sprite* next_child(const Sprite* child) const;
    int child_count() const;
    void for_each_child(const ChildFunction& function, bool recursive);
    Sprite* find(const StrCache& name, bool active_only);
    Sprite* find_near(const StrCache& name, bool active_only);
    Sprite* find_next(const Sprite* after, const StrCache& name, bool active_only);
    Sprite* parent_sprite() const;

    const StrCache& name() const { return m_name; }
    void set_name(const StrCache& name);
    int group() const { return m_group; }
    void set_group(int group) { m_group = group; }
    int hidden() const { return m_hidden; }
    void set_hidden(bool hidden);
    void kill();
    bool is_dead() const { return m_hidden == 2; }
    bool is_visible(bool with_ancestors) const;
    void refresh_visible();
    bool visible() const { return m_visible; }

    SpriteLogic* own_logic() const { return m_logic.get(); }
    SpriteLogic& get_logic();
    void set_logic(SpriteLogic* logic);
    void set_resolver(const std::function<bool(const std::string&, std::string&)>& resolver);
    void clear_resolver();
    bool resolve(const std::string& key, std::string& out);

    SpriteDeformer* deformer() const { return m_deformer.get(); }
    void set_deformer(const SharedPtr<SpriteDeformer>& deformer);
    void merge_from(const SharedPtr<Sprite>& other);
    void copy_children_from(const Sprite& other);
    void copy_controllers_from(const Sprite& other);

    // --- Placement and appearance: setters compare first.
    const Vector2<float>& position() const { return m_position; }
    void set_position(const Vector2<float>& position);
    void move_by(const Vector2<float>& delta) { set_position(m_position + delta); }
    void set_position_int(const Vector2<int>& position);
    const Vector2<float>& pivot() const { return m_pivot; }
    void set_pivot(const Vector2<float>& pivot);
    void set_pivot_int(const Vector2<int>& pivot);
    void center_pivot() { set_pivot(m_size * 0.5f); }
    // The rectangle stays where it is.
    void set_pivot_keep_origin(const Vector2<float>& pivot);
    const Vector2<float>& size() const { return m_size; }
    void set_size(const Vector2<float>& size);
    void set_size_int(const Vector2<int>& size);
    Vector2<int> int_size() const;
    float rotation() const { return m_rotation; }
    void set_rotation(float radians);
    void rotate_by(float radians);
    const Vector2<float>& scale() const { return m_scale; }
    // Each component keeps a magnitude of at least 0.001.
    void set_scale(const Vector2<float>& scale);
    void set_scale_uniform(float s) { set_scale(Vector2<float>(s, s)); }
    float depth() const { return m_depth; }
    void set_depth(float depth) { m_depth = depth; }
    const Color& color() const { return m_color; }
    void set_color(const Color& color);
    void set_alpha(float alpha);
    void set_rgb(const Color& color);
    int render_state() const { return m_render_state; }
    void set_render_state(int state);
    void set_rect_int(int x, int y, int w, int h);
    void set_local_rect(const RectF& rect);
    int inherit() const { return m_inherit; }
    void set_inherit_bits(int mask, int value);
    void add_inherit(int flags) { set_inherit_bits(flags, flags); }
    void copy_world_from(const Sprite& other);
    Clickability clickability() const { return m_clickability; }
    void set_clickability(Clickability clickability) { m_clickability = clickability; }
    SpriteShape shape() const { return m_shape; }
    void set_shape(SpriteShape shape) { m_shape = shape; }

    // --- Lazy parts.
    int valid() const { return m_valid; }
    void invalidate(int mask);
    void validate(int mask);

    // --- Queries.
    const Matrix3& world_transform();
    Vector2<float> world_position();
    Vector2<float> world_center();
    void get_world_rect(RectF& out, float& angle);
    RectF local_rect() const;
    RectI local_rect_int() const;
    RectI get_rect_int() const;
    float area() const;
    Vector2<float> center_offset() const { return m_size * 0.5f - m_pivot; }
    const SpriteQuads& vertices();
    bool has_deformer() const;
    Sprite* pick(const Vector2<float>& world_point);
    // Falls back to the rectangle's centre when no try hits.
    Vector2<float> random_point();
    void draw(Artist& artist);

protected:
    void for_each_below(const Visitor& function) override;
    SpriteQuads& quads() { return m_quads; }

private:
    // Children removed during a pass are only marked and erased in one
    // compaction when the outermost pass ends; children added during a pass
    // wait for the next one, wherever they land; a pass visits each entry
    // at most once even when the list is reordered under it.
    struct Child {
        SharedPtr<Sprite> sprite;
        bool removed = false;
        bool fresh = false;
        unsigned seen = 0;
    };
    using ChildList = std::list<Child>;
    class Pass;
    template <class F>
    void each_child(F function);
    ChildList::iterator find_entry(const Sprite* child);
    ChildList::const_iterator find_entry(const Sprite* child) const;
    void erase_child(ChildList::iterator entry);
    void pass_inherited(Sprite& child, int mask);
    void take_state(Sprite& child);
    void read_children(BStream& stream);
    // Whether `node` may go below this sprite without a loop.
    bool may_hold(SpriteBase* node) const;
    // Brings a node out of `from` under this sprite with `from`'s timer and
    // temporary flag.
    void adopt_moved(SpriteBase& node, const Sprite& from);
    // Stores a changed value and invalidates the parts that follow it.
    template <class T>
    void change(T& field, const T& value, int parts)
    {
        if (field == value)
            return;
        field = value;
        invalidate(parts);
    }

    StrCache m_name;
    Vector2<float> m_position{0, 0};
    Vector2<float> m_pivot{0, 0};
    Vector2<float> m_size{32, 32};
    float m_rotation = 0;
    Vector2<float> m_scale{1, 1};
    float m_depth = 0;
    Color m_color{1, 1, 1, 1};
    int m_render_state = 0;
    Clickability m_clickability = Clickability::childs;
    SpriteShape m_shape = SpriteShape::rectangle;
    IntrusivePtr<SpriteLogic> m_logic;
    SharedPtr<SpriteDeformer> m_deformer;
    int m_inherit = IF_DEFAULT;
    ChildList m_children;
    int m_hidden = 0;
    int m_group = -1;
    int m_valid = 0;
    Matrix3 m_world;
    SpriteQuads m_quads;
    bool m_visible = true;
    int m_passes = 0;
    unsigned m_pass_serial = 0;
};

// Registers the sprite classes; units that create sprites by name call it.
void sprite_anchor();
void text_sprite_anchor();

// The key's text as a normalised file path: the name of a resource.
void read_skin_file_key(SkinPath& path, const char* key, ResHandleBase& out);

} // namespace vek
