#include "Game/pieces/car.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/ptrio.h"

#include <algorithm>

namespace vek {

Car::Car() = default;

Car::Car(const Car& other) = default;

Car::~Car() = default;

void Car::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Token::write(stream);
    stream.write_int(m_direction);
    // A car that is gone is written as none.
    stream.write_shared(m_next.lock());
    write_vector2i(stream, m_tail_cell);
}

void Car::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Token::read(stream);
    m_direction = stream.read_int();
    SharedPtr<Car> next;
    stream.read_shared(next);
    m_next = next;
    m_tail_cell = read_vector2i(stream);
}

float Car::rotation() const
{
    return direction_angle(m_direction);
}

Vector2<float> Car::scale() const
{
    return Item::scale();
}

void Car::read_skin(const SkinPath& path)
{
    Token::read_skin(path);
    SkinPath key_path = path;
    read_skin_key(key_path, StrCache("drive_speed"), m_drive_speed);
    read_skin_key(key_path, StrCache("drive_acceleration"), m_drive_acceleration);
}

bool Car::can_fall() const
{
    return false;
}

bool Car::is_chained() const
{
    return true;
}

bool Car::can_swap() const
{
    return false;
}

void Car::leave_cell()
{
    // The cell is given up like any token's, so an emptied road cell lets
    // the head's cursor go on; the last car stands in it again as its tail
    // once it has entered the next one.
    Token::leave_cell();
    if (next())
        return;
    // A step begun before the last one ended gives up the older tail.
    if (!(m_tail_cell == m_cell))
        release_cell(m_tail_cell);
    m_tail_cell = m_cell;
}

void Car::enter_cell()
{
    Token::enter_cell();
    if (!m_field)
        return;
    // On a road closed into a ring the cursor may have reserved the cell
    // just given up: the car then stands only in the cell it enters.
    Cell* tail = m_field->cell_at(m_tail_cell);
    if (tail && !tail->token() && tail->clean() <= 0)
        tail->set_token(this);
}

void Car::on_arrived()
{
    Token::on_arrived();
    release_cell(m_tail_cell);
    m_tail_cell = Vector2<int>(-1, -1);
}

void Car::drive_to(const Vector2<int>& cell, bool accelerate, float factor)
{
    Vector2<int> target = cell;
    for (Car* car : train()) {
        const Vector2<int> left = car->m_cell;
        car->step_to(target, accelerate, factor);
        target = left;
    }
}

void Car::step_to(const Vector2<int>& cell, bool accelerate, float factor)
{
    if (!(cell == m_cell))
        m_direction = direction_of(cell - m_cell);
    // Every step starts from rest; only a start ramps up.
    move_to_cell(cell, Vector2<float>(0, 0), m_drive_speed * factor,
                 accelerate ? m_drive_acceleration : k_cruise_acceleration, false);
}

void Car::set_next(Car* car)
{
    m_next = WeakPtr<Car>(car);
}

Car* Car::next() const
{
    if (!m_next.valid())
        return nullptr;
    Car* car = m_next.get();
    return car->field() == m_field ? car : nullptr;
}

std::vector<Car*> Car::train()
{
    std::vector<Car*> cars;
    for (Car* car = this; car && std::find(cars.begin(), cars.end(), car) == cars.end(); car = car->next())
        cars.push_back(car);
    return cars;
}

void Car::show_state(const char* state)
{
    static const StrCache s_state("state");
    const StrCache value(state);
    for (Car* car : train())
        if (Sprite* sprite = car->sprite())
            sprite->set_var_by_name(s_state, value);
}

void Car::release_cell(const Vector2<int>& cell)
{
    if (!m_field)
        return;
    if (Cell* held = m_field->cell_at(cell))
        held->release_token(this);
}

} // namespace vek
