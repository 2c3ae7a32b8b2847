/*
 * Sets the field up for the device, keeps its grid of cells and its objects, and converts between
 * cells, field points and the screen. Objects live in m_objects, which holds them, and each is
 * also listed, unowned, in m_layer_objects under every layer it reports. add_object attaches and
 * then files an object, and every removal goes through detach, which runs the hook, unfiles the
 * object and then clears its field. The clock adds clamped ticks as unsigned numbers so that it
 * wraps. The view is the field point at the screen's top-left, the zoom scales field pixels to
 * screen pixels, and the light map covers the visible rectangle around the cell at the screen's
 * centre.
 */
#include "Game/field/field.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/item.h"
#include "Game/pieces/token.h"

#include "audio/sample.h"
#include "sprite/sprite.h"

#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "base/bstream.h"

#include "Math/intround.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace vek {

namespace {

// The device's zoom, and the light map's width and height in cells.
struct Device {
    float zoom;
    Vector2<int> light;
};

// Read when a field is made: the small screen shows the board larger.
Device device()
{
    if (config_value(config_device.name()) == config_device_iphone.value())
        return {1.6f, {15, 12}};
    return {1.0f, {22, 17}};
}

// Returned for a layer that has no list, so the caller always gets a valid reference and no empty
// entry is made.
const std::vector<Item*> s_no_objects;

} // namespace

// Every light value starts at 1, so tokens keep their full size and alpha. Both effect layers are
// fresh sprites, so a default-built field shares neither of them.
Field::Field()
{
    const Device d = device();
    m_zoom = d.zoom;
    m_light.width = d.light.x;
    m_light.height = d.light.y;
    m_light.values.assign(static_cast<std::size_t>(d.light.x * d.light.y), 1.0f);
    for (SharedPtr<Sprite>& layer : m_layers) {
        layer = SharedPtr<Sprite>(new Sprite);
        layer->add_inherit(IF_ACCEPTOR);
    }
    // One handle per single sample, k_sample_count of them, indexed by the enum. All are loaded
    // whole unless replaced below.
    m_single_samples.assign(k_sample_count, ResHandle<Sample>(k_sample_whole));
    // The light weight streams the two long end samples.
    if (config_value(config_dataweight.name()) == config_dataweight_lightweight.value()) {
        m_single_samples[k_win_sample] = ResHandle<Sample>(k_sample_streamed);
        m_single_samples[k_fail_sample] = ResHandle<Sample>(k_sample_streamed);
    }
}

Field::Field(const Field& other) = default;

Field::~Field()
{
    // Before the tasks go: the scheduler runs the pending deferred ones,
    // which then return at once and add none.
    m_dying = true;
    remove_tasks();
    // The objects may outlive the field through other owners; none keeps
    // pointing at it.
    for (const SharedPtr<Item>& object : m_objects)
        if (object->field() == this)
            object->detached();
}

void Field::make_board(const Vector2<int>& size)
{
    // A negative size clamps to 0 and gives an empty grid; every entry starts as a hole.
    m_cells.width = size.x > 0 ? size.x : 0;
    m_cells.height = size.y > 0 ? size.y : 0;
    m_cells.cells.assign(static_cast<std::size_t>(m_cells.width * m_cells.height), nullptr);
    m_size = Vector2<int>(m_cells.width, m_cells.height);
}

void Field::create_cell(const Vector2<int>& cell)
{
    // Nothing happens outside the grid or on an existing cell, so a second call keeps the first
    // cell.
    if (cell.x < 0 || cell.y < 0 || cell.x >= m_cells.width || cell.y >= m_cells.height || cell_at(cell))
        return;
    SharedPtr<Cell> made(new Cell);
    made->set_position(cell_to_point(cell));
    // Row-major: on a grid 8 wide, cell (3, 2) is entry 3 + 2 * 8 = 19.
    m_cells.cells[static_cast<std::size_t>(cell.x + cell.y * m_cells.width)] = made;
}

void Field::for_each_cell(const std::function<void(const Vector2<int>&)>& function) const
{
    for_each_cell_in(Rect<int>(0, 0, m_size.x, m_size.y), function);
}

// Walks rows in the outer loop and columns in the inner one, skipping holes. For example, the rect
// (-2, 1, 5, 3) on an 8 x 6 grid visits x 0 to 2 and y 1 to 3.
void Field::for_each_cell_in(const Rect<int>& rect, const std::function<void(const Vector2<int>&)>& function) const
{
    // Clipped to the grid in wide numbers: a rectangle around a view read
    // from a file may lie anywhere.
    const int x0 = static_cast<int>(std::max<long long>(rect.x, 0));
    const int y0 = static_cast<int>(std::max<long long>(rect.y, 0));
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(rect.x) + rect.width, m_cells.width));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(rect.y) + rect.height, m_cells.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (cell_at(Vector2<int>(x, y)))
                function(Vector2<int>(x, y));
}

void Field::add_object(Item* object)
{
    // The list holds the object from here on. It is attached before it is filed, and it is filed
    // under every layer it reports.
    m_objects.emplace_back(object);
    object->attach(this);
    file(object);
}

void Field::remove_object(Item* object)
{
    // Only the first entry for the object is removed; an object that is not on the list leaves
    // everything as it was.
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it->get() == object) {
            // Kept alive until it is off the list: the hook may look at the field.
            const SharedPtr<Item> keep = *it;
            detach(object);
            m_objects.erase(it);
            return;
        }
    }
}

void Field::remove_dead_objects()
{
    // erase returns the next entry, so the loop advances only when nothing was removed.
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if ((*it)->is_dead()) {
            const SharedPtr<Item> keep = *it;
            detach(keep.get());
            it = m_objects.erase(it);
        } else {
            ++it;
        }
    }
}

void Field::flush_objects()
{
    // The field's pending tasks are dropped before the objects deliver their events.
    remove_tasks();
    for_each_object([](Item* object) { object->flush_events(); });
    // The deliveries may have added some.
    remove_tasks();
    remove_dead_objects();
}

void Field::remove_tasks()
{
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

void Field::for_each_object(const std::function<void(Item*)>& function)
{
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        // Held, so that a function removing it leaves the object alive
        // until the call returns.
        const SharedPtr<Item> current = *it;
        // Advanced before the call, so removing the current object leaves the iterator on the next
        // one.
        ++it;
        function(current.get());
    }
}

void Field::tick_objects(int dt)
{
    for_each_object([dt](Item* object) { object->update(dt); });
}

void Field::refile_objects()
{
    std::set<int> layers;
    std::vector<Item*> moved;
    for (auto& entry : m_layer_objects) {
        std::vector<Item*>& list = entry.second;
        for (auto it = list.begin(); it != list.end();) {
            Item* object = *it;
            bool stays = false;
            // An object with a prize may be filed under several layers and stays in each one it
            // still reports. Any other object stays only under its single layer.
            if (object->has_prize()) {
                object->layers(layers);
                stays = layers.count(entry.first) != 0;
            } else {
                stays = object->layer() == entry.first;
            }
            if (stays) {
                ++it;
            } else {
                // An object that leaves two lists is pushed twice, but file adds it only once per
                // layer.
                it = list.erase(it);
                moved.push_back(object);
            }
        }
    }
    for (Item* object : moved)
        file(object);
}

const std::vector<Item*>& Field::layer_objects(int layer) const
{
    const auto found = m_layer_objects.find(layer);
    return found == m_layer_objects.end() ? s_no_objects : found->second;
}

void Field::advance_clock(int dt)
{
    // Zero and negative ticks change nothing, and a tick of 100 adds only 40.
    if (dt < 1)
        return;
    const int step = dt < k_max_tick ? dt : k_max_tick;
    // The sum is done as unsigned so that it wraps instead of overflowing a signed int; since()
    // subtracts the same way.
    m_clock = static_cast<int>(static_cast<unsigned>(m_clock) + static_cast<unsigned>(step));
}

void Field::shift_board_changed()
{
    m_board_changed_before = m_board_changed;
    m_board_changed = false;
}

Vector2<float> Field::cell_to_point(const Vector2<int>& cell) const
{
    // Cell (3, -1) lies at (156, -52).
    return Vector2<float>(static_cast<float>(cell.x) * k_cell_size, static_cast<float>(cell.y) * k_cell_size);
}

Vector2<int> Field::point_to_cell(const Vector2<float>& point) const
{
    return Vector2<int>(round_int(point.x / k_cell_size), round_int(point.y / k_cell_size));
}

Vector2<float> Field::screen_to_field(const Vector2<int>& screen) const
{
    // The inverse of field_to_screen, up to rounding: with zoom 1.6 and view (-512, -384), screen
    // (160, 0) is field point (-412, -384).
    return Vector2<float>(static_cast<float>(screen.x) / m_zoom + m_view.x,
                          static_cast<float>(screen.y) / m_zoom + m_view.y);
}

Vector2<int> Field::field_to_screen(const Vector2<float>& point) const
{
    return Vector2<int>(round_int((point.x - m_view.x) * m_zoom), round_int((point.y - m_view.y) * m_zoom));
}

void Field::add_screen_rect(const Rect<int>& rect)
{
    m_screen_rects.push_back(rect);
}

bool Field::is_in_screen_rects(const Vector2<float>& point) const
{
    const Vector2<int> p = field_to_screen(point);
    // Half-open: a rectangle includes its left and top edges but not its right and bottom ones.
    for (const Rect<int>& r : m_screen_rects)
        if (r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height)
            return true;
    return false;
}

void Field::set_view_position(const Vector2<float>& view)
{
    // An unchanged view recomputes nothing.
    if (view == m_view)
        return;
    m_view = view;
    // A board without cells has no centre to measure against.
    if (m_size.x < 1 || m_size.y < 1)
        return;
    const float width = static_cast<float>(m_size.x) * k_cell_size;
    const float height = static_cast<float>(m_size.y) * k_cell_size;
    // The field point at the screen's middle, divided by the board's size. For example, zoom 1, a
    // 10 x 8 board (520 x 416) and view (-252, -176) give (0.5, 0.5).
    set_view_centre(Vector2<float>((k_screen_width / m_zoom / 2 + view.x) / width,
                                   (k_screen_height / m_zoom / 2 + view.y) / height));
}

void Field::set_view_centre(const Vector2<float>& centre)
{
    if (centre == m_view_centre)
        return;
    m_view_centre = centre;
}

Rect<int> Field::visible_rect() const
{
    // The cell under the screen's middle; the rectangle starts half the light map before it.
    // Centre x 10 with width 22 starts at -1 and covers -1 to 20.
    const Vector2<int> c =
        point_to_cell(m_view + Vector2<float>(k_screen_width / m_zoom / 2, k_screen_height / m_zoom / 2));
    // Wide: the cell under a far view may lie at the end of the ints.
    const auto start = [](int centre, int size) {
        return static_cast<int>(std::max<long long>(static_cast<long long>(centre) - size / 2, INT_MIN));
    };
    return Rect<int>(start(c.x, m_light.width), start(c.y, m_light.height), m_light.width, m_light.height);
}

Rect<int> Field::active_rect() const
{
    if (m_rules == GameRules::trail)
        return trail_rect();
    return Rect<int>(0, 0, m_size.x, m_size.y);
}

float Field::light_at(const Vector2<int>& cell) const
{
    const Rect<int> visible = visible_rect();
    // Wide: a token's stored cell may lie anywhere.
    const long long x = static_cast<long long>(cell.x) - visible.x;
    const long long y = static_cast<long long>(cell.y) - visible.y;
    if (x < 0 || y < 0 || x >= m_light.width || y >= m_light.height)
        return 1.0f;
    return m_light.values[static_cast<std::size_t>(x + y * m_light.width)];
}

void Field::set_light(float value)
{
    // Sets every value and keeps the map's size.
    m_light.values.assign(m_light.values.size(), value);
}

Token* Field::head() const
{
    // Null once the head token is gone.
    return m_head.valid() ? m_head.get() : nullptr;
}

void Field::set_head(Token* head)
{
    m_head = WeakPtr<Token>(head);
}

const ResHandle<Sample>& Field::sample(int index) const
{
    return m_single_samples[static_cast<std::size_t>(index)];
}

const std::vector<ResHandle<Sample>>& Field::explode_token_samples(int group) const
{
    return m_explode_token_samples[group];
}

const std::vector<ResHandle<Sample>>& Field::explode_samples() const
{
    return m_explode_samples;
}

const std::vector<ResHandle<Sample>>& Field::explode_tones() const
{
    return m_explode_tones;
}

const MissionData& Field::mission() const
{
    return GameData::instance()->mission(m_map_id);
}

int Field::prize_count() const
{
    return static_cast<int>(mission().prizes.size());
}

const PrizeData* Field::prize(int index) const
{
    const MissionData& data = mission();
    if (index < 0 || static_cast<std::size_t>(index) >= data.prizes.size())
        return nullptr;
    return &data.prizes[static_cast<std::size_t>(index)];
}

void Field::unfile(Item* object)
{
    // Removes every occurrence from every list; lists left empty stay in the map.
    for (auto& entry : m_layer_objects) {
        std::vector<Item*>& list = entry.second;
        for (auto it = list.begin(); it != list.end();)
            it = *it == object ? list.erase(it) : std::next(it);
    }
}

void Field::file(Item* object)
{
    std::set<int> layers;
    // The object names its layers, and a layer without a list gets one through the map's
    // operator[].
    object->layers(layers);
    for (int layer : layers) {
        // Once per layer: a refiled object keeps its place where it stayed.
        std::vector<Item*>& list = m_layer_objects[layer];
        if (std::find(list.begin(), list.end(), object) == list.end())
            list.push_back(object);
    }
}

void Field::detach(Item* object)
{
    // The hook runs while the object is still filed and attached. Only after it returns is the
    // object taken out of the lists and told that it is detached.
    object->on_detach();
    unfile(object);
    object->detached();
}

} // namespace vek
