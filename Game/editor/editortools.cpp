/*
 * Carries out the editor's tools on the map of the EditorFrame they belong to. Brushes walk the
 * brush rectangle from its corner cell and hand each cell to their apply_cell, while the start,
 * decor and token tools act at the pointer or the brush cell. Every tool reads the editor's brush,
 * cursor and field afresh on each call, so none keeps its own copy of where the pointer is. A tool
 * that clashes with the map's rules raises the shared refusal talk and leaves that cell as it was.
 * Decor and token stamps clone a template item read from the skin, and their previews draw that
 * template half transparent.
 */
#include "Game/editor/editortools.h"

#include "Game/data/gamehost.h"
#include "Game/editor/editorframe.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/decor.h"
#include "Game/pieces/token.h"

#include "Art/artist.h"

#include "sprite/sprite.h"

#include "skin/skinpath.h"

#include "mainframe/mainframe.h"

#include "base/clone.h"

#include "Math/rect.h"

#include <algorithm>

namespace vek {

namespace {

// The brush preview's alpha, 64 of 255.
const float k_preview_alpha = 0.2509804f;
// The alpha of the decor and token previews, so the map under them still shows.
const float k_stamp_alpha = 0.5f;

// Both stamp constructors read their template item from this node.
SkinPath item_node(const StrCache& name)
{
    return SkinPath("items").join_name(name);
}

} // namespace

// A tool without a preview, such as StartTool, draws nothing.
void Tool::draw(Artist&) {}

// Brushes paint again as the pointer drags; DecorTool turns this off.
bool Tool::drags() const
{
    return true;
}

// With no current game host nothing is shown, and the caller still leaves the map unchanged.
void Tool::refuse()
{
    if (GameHost* game = GameHost::current())
        game->show_talk(StrCache("editor_invalid_mode"), true);
}

// --- Brushes.

void CrateTool::apply(int key)
{
    // Cells are visited left to right in rows from the top-left cell: a 2 x 3 brush at (4, 1)
    // visits (4, 1), (5, 1), (4, 2), and so on to (5, 3).
    const Vector2<int> brush = m_editor->brush();
    const Vector2<int> corner = m_editor->brush_cell();
    for (int dy = 0; dy < brush.y; ++dy)
        for (int dx = 0; dx < brush.x; ++dx)
            apply_cell(corner + Vector2<int>(dx, dy), key);
}

void CrateTool::draw(Artist& artist)
{
    const Vector2<int> brush = m_editor->brush();
    const Vector2<int> corner = m_editor->brush_cell();
    // Each preview square is two pixels narrower than a cell and centred on it, so the squares of
    // neighbouring cells keep a gap between them.
    const float half = (Field::k_cell_size - 2) / 2;
    for (int dy = 0; dy < brush.y; ++dy)
        for (int dx = 0; dx < brush.x; ++dx) {
            const Vector2<int> cell = corner + Vector2<int>(dx, dy);
            const Vector2<float> p = m_editor->field()->cell_to_point(cell);
            Color colour = cell_color(cell);
            // Only the alpha of the tool's colour is replaced, so each brush keeps its own hue.
            colour.a = k_preview_alpha;
            artist.fill_rect(RectF(p.x - half, p.y - half, 2 * half, 2 * half), colour);
        }
}

void IceTool::apply_cell(const Vector2<int>& p, int key)
{
    // Cells of the brush that lie outside the grid are skipped, so the brush may hang over the
    // map's edge.
    if (Cell* cell = m_editor->field()->cell_at(p)) {
        // Clearing removes the chain whatever level this tool carries; keys other than set and
        // clear change nothing.
        if (key == k_set)
            cell->set_ice(m_level);
        else if (key == k_clear)
            cell->set_ice(0);
    }
}

Color IceTool::cell_color(const Vector2<int>&)
{
    return Color(0, 0, 1, 1);
}

void PlateTool::apply_cell(const Vector2<int>& p, int key)
{
    Field& field = *m_editor->field();
    Cell* cell = field.cell_at(p);
    if (!cell)
        return;
    if (key == k_set) {
        // On a Fight map the refusal comes once for each cell of the brush, while clearing plates
        // still works there.
        if (field.rules() == GameRules::fight)
            refuse();
        else
            cell->set_plate(m_level);
    } else if (key == k_clear) {
        cell->set_plate(0);
    }
}

Color PlateTool::cell_color(const Vector2<int>&)
{
    return Color(0, 0, 0, 1);
}

void CreateCellTool::apply(int key)
{
    // Reset on each call, so the border is rebuilt only when this pass made or removed a cell.
    m_changed = false;
    Field& field = *m_editor->field();
    const Vector2<int> brush = m_editor->brush();
    const Vector2<int> corner = m_editor->brush_cell();
    if (key == k_set) {
        // The grid grows to hold the brush; growing left or up moves the
        // view with the cells, so the picture stays still.
        const Vector2<int>& size = field.size();
        // A 5 x 4 grid with a 2 x 2 brush at (-1, 2) gives x0 = -1, y0 = 0, x1 = 4, y1 = 3, so the
        // grid becomes the rect (-1, 0, 6, 4) and the view scrolls by one cell size in x and none
        // in y.
        const int x0 = std::min(0, corner.x);
        const int y0 = std::min(0, corner.y);
        const int x1 = std::max(size.x - 1, corner.x + brush.x - 1);
        const int y1 = std::max(size.y - 1, corner.y + brush.y - 1);
        field.resize(Rect<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
        m_editor->scroll_view(Vector2<float>(-std::min(corner.x, 0) * Field::k_cell_size,
                                             -std::min(corner.y, 0) * Field::k_cell_size));
    }
    // The brush cell is read again in here, after the grid has grown and the view has moved.
    CrateTool::apply(key);
    if (key == k_clear) {
        // An empty rect until the first cell is reported; if no cell is left, the grid is resized
        // to this rect as it stands.
        Rect<int> bounds(0, 0, -1, -1);
        bool first = true;
        field.for_each_cell_in(Rect<int>(0, 0, field.cells().width, field.cells().height),
                               [&](const Vector2<int>& p) {
                                   if (first) {
                                       bounds = Rect<int>(p.x, p.y, 1, 1);
                                       first = false;
                                       return;
                                   }
                                   // Cells at (1, 1) and then (3, 2) give bounds (1, 1, 1, 1),
                                   // then x0 = 1, y0 = 1, x1 = 4, y1 = 3, so the rect (1, 1, 3,
                                   // 2).
                                   const int x0 = std::min(bounds.x, p.x);
                                   const int y0 = std::min(bounds.y, p.y);
                                   const int x1 = std::max(bounds.x + bounds.width, p.x + 1);
                                   const int y1 = std::max(bounds.y + bounds.height, p.y + 1);
                                   bounds = Rect<int>(x0, y0, x1 - x0, y1 - y0);
                               });
        // The grid shrinks to the remaining cells, and the view scrolls back by the rows and
        // columns cut off the top and left, so the remaining cells stay where they were drawn.
        field.resize(bounds);
        m_editor->scroll_view(
            Vector2<float>(-bounds.x * Field::k_cell_size, -bounds.y * Field::k_cell_size));
    }
    if (m_changed)
        field.build_border(true);
}

void CreateCellTool::apply_cell(const Vector2<int>& p, int key)
{
    Field& field = *m_editor->field();
    const bool exists = field.cell_at(p) != nullptr;
    // Making a cell that exists or removing one that is missing is no change and does not trigger
    // a border rebuild.
    if (key == k_set && !exists) {
        field.create_cell(p);
        m_changed = true;
    } else if (key == k_clear && exists) {
        field.remove_cell(p);
        m_changed = true;
    }
}

Color CreateCellTool::cell_color(const Vector2<int>&)
{
    return Color(1, 0, 0, 1);
}

void RoadTool::apply_cell(const Vector2<int>& p, int key)
{
    Field& field = *m_editor->field();
    Cell* cell = field.cell_at(p);
    if (!cell)
        return;
    if (key == k_set) {
        if (field.rules() != GameRules::trail) {
            refuse();
            return;
        }
        // After the change, the shapes of p and of its eight neighbours are redone, because a
        // change at p can alter how the cells beside it look.
        cell->set_road(Cell::k_road_end);
    } else if (key == k_clear) {
        cell->set_road(0);
    } else {
        // Other keys return before the reshaping, leaving the block as it was.
        return;
    }
    field.for_each_cell_in(Rect<int>(p.x - 1, p.y - 1, 3, 3),
                           [&field](const Vector2<int>& q) { field.update_road_shape(q); });
}

Color RoadTool::cell_color(const Vector2<int>&)
{
    return Color(0, 1, 1, 1);
}

void GloomTool::apply_cell(const Vector2<int>& p, int key)
{
    if (Cell* cell = m_editor->field()->cell_at(p)) {
        if (key == k_set)
            cell->set_gloom(true);
        else if (key == k_clear)
            cell->set_gloom(false);
    }
}

Color GloomTool::cell_color(const Vector2<int>&)
{
    return Color(1, 0, 1, 1);
}

void CleanTool::apply_cell(const Vector2<int>& p, int key)
{
    if (Cell* cell = m_editor->field()->cell_at(p)) {
        if (key == k_set)
            cell->set_clean(1);
        else if (key == k_clear)
            cell->set_clean(0);
    }
}

Color CleanTool::cell_color(const Vector2<int>&)
{
    return Color(1, 0, 0, 1);
}

// --- The Trail start.

void StartTool::apply(int)
{
    Field& field = *m_editor->field();
    // The key is not looked at: any button sets the start, but only on a Trail map.
    if (field.rules() != GameRules::trail) {
        refuse();
        return;
    }
    // The pointer's cell is used rather than the brush corner; a pointer off the grid leaves the
    // start where it was.
    if (field.cell_at(m_editor->cursor_cell()))
        field.set_trail_start(m_editor->cursor_cell());
}

// --- Decor.

DecorTool::DecorTool(const StrCache& name)
{
    // If the skin node gives no decor, m_decor stays empty, and the tool neither stamps nor
    // previews.
    Decor* decor = nullptr;
    create_item_from_skin(item_node(name), decor);
    m_decor = SharedPtr<Decor>(decor);
}

void DecorTool::apply(int key)
{
    switch (key) {
    case k_set: {
        if (!m_decor)
            return;
        // Each stamp is a clone, so the template itself never goes on the map and stays free for
        // the preview.
        SharedPtr<Decor> copy(clone<Decor>(m_decor.get()));
        if (!copy)
            return;
        // The decor sits at the pointer's map point, not snapped to a cell, with the turn and
        // mirroring chosen so far.
        copy->set_position(m_editor->cursor());
        copy->set_rotation(m_rotation);
        copy->set_scale(m_scale);
        m_editor->field()->add_object(copy.get());
        return;
    }
    case key_arrow_left:
    case key_arrow_right:
        // Mirroring negates the scale, so a second press on either arrow of the pair undoes it.
        m_scale.x = -m_scale.x;
        return;
    case key_arrow_up:
    case key_arrow_down:
        m_scale.y = -m_scale.y;
        return;
    case k_open_bracket:
        // Eight presses of either bracket make a full turn.
        m_rotation -= k_turn_step;
        return;
    case k_close_bracket:
        m_rotation += k_turn_step;
        return;
    case k_equals:
    case k_minus: {
        if (!m_decor)
            return;
        const SkinPath& source = m_decor->source();
        // The current decor's name is the last part of its skin path; = steps forward and - steps
        // back through the editor's decor list.
        const StrCache name = source.empty() ? StrCache() : source[source.size() - 1];
        const StrCache next = m_editor->next_decor(name, key == k_equals ? 1 : -1);
        // The task captures the editor and the name by value rather than this, since the tool is
        // replaced when it runs; it runs once, with no delay, queued under the editor.
        EditorFrame* editor = m_editor;
        // Not while this tool is running: the change replaces it.
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->add_task([editor, next] { editor->set_tool(SharedPtr<Tool>(new DecorTool(next))); }, 0,
                                TASK_ONCE, editor);
        return;
    }
    default:
        return;
    }
}

void DecorTool::draw(Artist& artist)
{
    // The template's own sprite is moved, turned, mirrored and faded each frame to serve as the
    // preview.
    Sprite* sprite = m_decor ? m_decor->sprite() : nullptr;
    if (!sprite)
        return;
    sprite->set_position(m_editor->cursor());
    sprite->set_rotation(m_rotation);
    sprite->set_scale(m_scale);
    sprite->set_alpha(k_stamp_alpha);
    sprite->draw(artist);
}

bool DecorTool::drags() const
{
    // Each press lays one decor, so a drag does not stamp a copy at every pointer move.
    return false;
}

// --- Tokens.

TokenTool::TokenTool(const StrCache& name, int prize) : m_prize(prize)
{
    Token* token = nullptr;
    create_item_from_skin(item_node(name), token);
    m_token = SharedPtr<Token>(token);
    // The prize goes on the template that every stamp is cloned from; with no token from the skin,
    // nothing is stamped or previewed.
    if (m_token)
        m_token->set_prize(prize);
}

void TokenTool::apply(int key)
{
    Field& field = *m_editor->field();
    const Vector2<int> at = m_editor->brush_cell();
    // Clearing removes only the token of the brush's corner cell.
    if (key == k_clear) {
        if (const Cell* cell = field.cell_at(at))
            if (Token* token = cell->token())
                field.remove_object(token);
        return;
    }
    if (key != k_set || !m_token)
        return;
    SharedPtr<Token> copy(clone<Token>(m_token.get()));
    if (!copy)
        return;
    // The cell is set before the footprint is read: a 2 x 2 token at (3, 4) needs (3, 4), (4, 4),
    // (3, 5) and (4, 5) all present and empty, or else the clone is dropped and the map stays as
    // it was.
    copy->set_cell(at);
    const Vector2<int> dims = copy->dims();
    for (int dy = 0; dy < dims.y; ++dy)
        for (int dx = 0; dx < dims.x; ++dx) {
            const Cell* cell = field.cell_at(at + Vector2<int>(dx, dy));
            if (!cell || cell->token())
                return;
        }
    field.add_object(copy.get());
}

void TokenTool::draw(Artist& artist)
{
    Sprite* sprite = m_token ? m_token->sprite() : nullptr;
    if (!sprite)
        return;
    Vector2<float> p = m_editor->field()->cell_to_point(m_editor->brush_cell());
    const Vector2<int> dims = m_token->dims();
    // A big token stands in the middle of the cells it covers.
    p += Vector2<float>((dims.x - 1) * Field::k_cell_size / 2, (dims.y - 1) * Field::k_cell_size / 2);
    sprite->set_position(p);
    sprite->set_alpha(k_stamp_alpha);
    sprite->draw(artist);
}

} // namespace vek
