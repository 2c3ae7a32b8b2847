/*
 * Implements the prize box's life. At game start the box goes if its prize is already collected,
 * or swaps itself for the skin's road piece when its cell is on a road. While it stands it turns
 * any proposed win back into playing. At half way it asks the field to open it; open hands the
 * cell and prize to a new block from the skin, plays the opening sound, and waits for the sprite's
 * "open" event, which marks the box dead.
 */
#include "Game/pieces/prize.h"

#include "Game/data/gamehost.h"
#include "Game/field/field.h"
#include "Game/pieces/block.h"
#include "Game/pieces/cell.h"

#include "sprite/sprite.h"

#include "skin/skinpath.h"

#include "base/bstream.h"
#include "base/log.h"

#include <string>

namespace vek {

namespace {

// Skin nodes of the pieces that take the box's place.
const char* const k_road_piece = "items.prize_box";
const char* const k_block_piece = "items.prize_block";

// The piece of class T the node makes. A node that makes none, or another
// class, is reported and gives null: the box then does without it.
template <class T>
SharedPtr<T> piece_from(const char* node)
{
    Item* made = nullptr;
    create_item_from_skin(SkinPath(node), made);
    const SharedPtr<Item> item(made);
    // Null both when nothing was made and when the class differs; the message tells the two apart.
    T* piece = dynamic_cast<T*>(made);
    if (!piece)
        report_assertion("Game/prize", __LINE__,
                         (std::string(made ? "Wrong piece at " : "No piece at ") + node + ".").c_str());
    return SharedPtr<T>(piece);
}

} // namespace

Prize::Prize() = default;

Prize::Prize(const Prize& other) = default;

Prize::~Prize() = default;

void Prize::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Token::write(stream);
}

void Prize::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Token::read(stream);
}

int Prize::layer() const
{
    return k_layer;
}

void Prize::on_game_start()
{
    if (!m_field)
        return;
    // Collected in an earlier game, so the box is gone before play.
    if (m_field->is_prize_collected(m_prize)) {
        m_dead = true;
        return;
    }
    const Cell* cell = cell_ptr();
    // Only a box on a road cell is replaced; any other box stays.
    if (!cell || cell->road() == 0)
        return;
    // The train comes along the road: the box gives way to the road's piece.
    const SharedPtr<Token> piece = piece_from<Token>(k_road_piece);
    if (!piece)
        return;
    // The cell is left before the new piece takes it; leaving an emptied road cell may also let
    // the Trail head advance.
    leave_cell();
    piece->set_cell(m_cell);
    piece->set_prize(m_prize);
    m_field->add_object(piece.get());
    m_dead = true;
}

void Prize::adjust_state(GameState proposed, GameState& state)
{
    // Any other proposal passes through unchanged.
    if (proposed == GameState::win)
        state = static_cast<GameState>(Field::k_state_playing);
}

void Prize::on_half_way()
{
    if (m_field)
        m_field->request_prize_open(this);
}

void Prize::on_event(const SpriteLogic::Event& event)
{
    Token::on_event(event);
    static const StrCache s_open("open");
    if (event.name == s_open)
        m_dead = true;
}

bool Prize::can_fall() const
{
    return false;
}

bool Prize::is_chained() const
{
    return true;
}

bool Prize::can_swap() const
{
    return false;
}

bool Prize::is_breakable() const
{
    return false;
}

bool Prize::is_solid() const
{
    return true;
}

bool Prize::has_shine() const
{
    return false;
}

void Prize::open()
{
    // The cell is freed even without a field.
    leave_cell();
    if (m_field) {
        if (const SharedPtr<Block> block = piece_from<Block>(k_block_piece)) {
            block->set_cell(m_cell);
            block->set_prize(m_prize);
            m_field->add_object(block.get());
            block->appear();
        }
    }
    if (GameHost* game = GameHost::current())
        game->play_sound(StrCache("open_light2"));
    static const StrCache s_open("open");
    // Awaited, so flush_events can still deliver "open" and end the box.
    await_event(s_open);
    static const StrCache s_state("state");
    // Sets the sprite's "state" variable to 1, after which the sprite's "open" event ends the box
    // in on_event.
    if (m_sprite)
        m_sprite->set_var(s_state, 1);
}

} // namespace vek
