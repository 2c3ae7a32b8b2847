// The player's pointer on the board: hover, selection, the drag and the
// clicks that swap two neighbours.
#include "Game/data/gamehost.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"
#include "Game/pieces/trailhead.h"

#include "sprite/sprite.h"

#include <cstdlib>

namespace vek {

namespace {

bool neighbours(const Vector2<int>& a, const Vector2<int>& b)
{
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    // A squared distance of 1 means orthogonal adjacency; diagonals give 2 and the same cell gives
    // 0.
    return dx * dx + dy * dy == 1;
}

Token* live(const WeakPtr<Token>& token)
{
    return token.valid() ? token.get() : nullptr;
}

// Gives -1, 0 or 1.
int input_sign(int v)
{
    return (v > 0) - (v < 0);
}

// The living head is held for the scope, and kept alive through it.
class HeadHold {
public:
    // Keeps a shared reference to the field's head token, so that it outlives the hold, and holds
    // the head until the destructor.
    explicit HeadHold(const Field& field) : m_head(field.trail_head())
    {
        if (m_head) {
            m_token = SharedPtr<Token>(field.head());
            m_head->hold(true);
        }
    }
    ~HeadHold()
    {
        if (m_head)
            m_head->hold(false);
    }
    // A copy would release the hold twice.
    HeadHold(const HeadHold&) = delete;
    HeadHold& operator=(const HeadHold&) = delete;

private:
    TrailHead* m_head;
    SharedPtr<Token> m_token;
};

} // namespace

Token* Field::token_at(const Vector2<int>& c) const
{
    const Cell* cell = cell_at(c);
    return cell ? cell->token() : nullptr;
}

// The selected token must not be null. The other must be swappable, orthogonally adjacent and of a
// different kind, so tokens of the same kind are never swapped.
bool Field::swaps_with(const Token* selected, const Token* other) const
{
    return other && other->can_swap() && neighbours(selected->cell(), other->cell()) &&
           other->kind() != selected->kind();
}

// The same token is a no-op. A dead token is still stored but gets no highlight.
void Field::hover_token(Token* token)
{
    if (token == live(m_hovered))
        return;
    if (Token* old = live(m_hovered))
        old->set_hovered(false);
    m_hovered = WeakPtr<Token>(token);
    if (token && !token->is_dead())
        token->set_hovered(true);
}

// The sample plays only when a living token is selected; clearing with null is silent.
void Field::select_token(Token* token)
{
    if (token == live(m_selected))
        return;
    if (Token* old = live(m_selected))
        old->set_selected(false);
    m_selected = WeakPtr<Token>(token);
    if (token && !token->is_dead()) {
        play_sample(k_select_sample);
        token->set_selected(true);
    }
}

// Hover shows only in mode 0 with nothing selected; mode 1 with no power-up drags the selection.
void Field::pointer_moved(const Vector2<float>& point, int mode)
{
    const Vector2<int> c = point_to_cell(point);
    Token* t = token_at(c);
    if (mode != 0 || live(m_selected))
        t = nullptr;
    hover_token(t);
    if (m_selection != 0 || mode != 1)
        return;
    Token* p = live(m_selected);
    if (!p || p->is_dead() || !p->can_swap())
        return;
    const int dx = c.x - p->cell().x;
    const int dy = c.y - p->cell().y;
    // Exact diagonals, including the selected cell itself at 0 and 0, are ignored.
    if (std::abs(dx) == std::abs(dy))
        return;
    // The dominant axis picks one step: a pointer at dx 2 and dy 1 swaps with the right-hand
    // neighbour, however far the pointer has gone. The selection is then cleared, so one drag
    // swaps only once.
    const Vector2<int> step = std::abs(dx) > std::abs(dy) ? Vector2<int>(input_sign(dx), 0) : Vector2<int>(0, input_sign(dy));
    const Vector2<int> from = p->cell();
    if (swaps_with(p, token_at(from + step))) {
        swap(from, from + step, true);
        select_token(nullptr);
    }
}

// Returns true only when a token was newly selected.
bool Field::press(const Vector2<float>& point, int button)
{
    const int state = static_cast<int>(m_state);
    GameHost* game = GameHost::current();
    // A press while the fight waits on a swap, or in the waiting state, plays the mismatch sample
    // and shows the talk unless one is already visible; the next check then rejects it.
    if ((m_selection == 6 || state == k_state_waiting) && game && !game->talk_visible()) {
        play_sample(k_mismatch_sample);
        game->show_talk(StrCache("m3_fight_wait"), false);
    }
    if ((state != k_state_appearing && state != k_state_playing) || m_selection == 6)
        return false;
    const Vector2<int> c = point_to_cell(point);
    const Cell* cell = cell_at(c);
    Token* t = cell ? cell->token() : nullptr;
    const bool powerup = m_selection != 0;
    // Button 2, or a press off the grid, cancels an armed power-up.
    if ((button == 2 || !cell) && powerup) {
        set_selection(0);
        return false;
    }
    const Rect<int> active = active_rect();
    if (c.x < active.x || c.y < active.y || c.x - active.x >= active.width || c.y - active.y >= active.height)
        return false;
    if (powerup) {
        use_powerup_at(point);
        return false;
    }
    // A click on a valid neighbour swaps; a click on any other token drops the selection so that
    // the check below can select the new token. Clicking the selected token again keeps it.
    if (Token* p = live(m_selected)) {
        if (swaps_with(p, t)) {
            swap(p->cell(), c, true);
            select_token(nullptr);
            return false;
        }
        if (t != p)
            select_token(nullptr);
    }
    if (!live(m_selected) && t && t->can_swap()) {
        select_token(t);
        return true;
    }
    return false;
}

// A power-up fires where the pointer is let go. A release on the selected cell keeps the selection
// for click-to-click swaps; a release elsewhere tries a swap and always deselects.
void Field::release(const Vector2<float>& point)
{
    if (m_selection == 6)
        return;
    if (m_selection != 0) {
        use_powerup_at(point);
        set_selection(0);
        return;
    }
    Token* p = live(m_selected);
    const Vector2<int> c = point_to_cell(point);
    if (!p || c == p->cell())
        return;
    if (swaps_with(p, token_at(c)))
        swap(p->cell(), c, true);
    select_token(nullptr);
}

void Field::swap(Vector2<int> first, Vector2<int> second, bool by_player)
{
    // The bad-move check runs before either token moves.
    if (by_player)
        check_bad_move(first, second);
    SharedPtr<Token> a(token_at(first));
    SharedPtr<Token> b(token_at(second));
    if (!a || !b)
        return;
    {
        // The train waits while the two tokens change cells.
        const HeadHold hold(*this);
        // The second cell lets go of b first so that a can take it.
        if (Cell* cell = cell_at(second))
            cell->release_token(b.get());
        a->swap_move(second, true);
        b->swap_move(first, false);
    }
    if (!by_player)
        return;
    // A player's swap clears the known moves, records the pair for settle_swaps and removes the
    // hint arrow; in a fight, selection 6 locks input until the swap settles.
    play_sample(k_swap_sample);
    m_moves.clear();
    m_swaps.push_back({WeakPtr<Token>(a), WeakPtr<Token>(b)});
    if (m_hint_arrow) {
        m_hint_arrow->kill();
        m_hint_arrow = SharedPtr<Sprite>();
    }
    if (m_rules == GameRules::fight)
        set_selection(6);
}

// An entry waits while both tokens live and neither can swap, that is, both are still moving.
// Otherwise it is dropped. If both live and can swap again, no match broke them, so they are
// swapped back with by_player false, which records nothing. A pair where either token has died is
// dropped without a swap back.
void Field::settle_swaps()
{
    for (auto it = m_swaps.begin(); it != m_swaps.end();) {
        Token* first = live(it->first);
        Token* second = live(it->second);
        const bool alive = first && !first->is_dead() && second && !second->is_dead();
        if (alive && !first->can_swap() && !second->can_swap()) {
            ++it;
            continue;
        }
        it = m_swaps.erase(it);
        if (alive && first->can_swap() && second->can_swap()) {
            swap(second->cell(), first->cell(), false);
            play_sample(k_mismatch_sample);
            if (m_rules == GameRules::fight)
                set_selection(0);
        }
    }
}

} // namespace vek
