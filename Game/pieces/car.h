// A wagon of the Trail train: a token that never falls, swaps or breaks and
// moves only when told to drive to a neighbouring cell; the car behind it
// then drives into the cell it left, so the train moves like a snake. The
// last car gives up the cell it leaves, then stands in it again until it
// has arrived in the next one.
#pragma once

#include "Game/pieces/token.h"

#include "base/sharedobject.h"

#include <vector>

namespace vek {

class Car : public Token {
public:
    static constexpr int k_version = 0;
    // A step that does not start the train is at its speed limit at once.
    static constexpr float k_cruise_acceleration = 1000000.0f;

    Car();
    // Shares the weak reference to the car behind.
    Car(const Car& other);
    ~Car() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    float rotation() const override;
    // Not shrunk in the dark parts of the board.
    Vector2<float> scale() const override;
    void read_skin(const SkinPath& path) override;
    bool can_fall() const override;
    bool is_chained() const override;
    bool can_swap() const override;
    // The last car takes the cell it leaves as its tail.
    void leave_cell() override;
    void enter_cell() override;
    // The tail cell goes.
    void on_arrived() override;

    // This car steps into the cell, each car behind it into the cell the
    // one ahead of it left.
    void drive_to(const Vector2<int>& cell, bool accelerate, float factor);
    void set_next(Car* car);
    // The car behind while it lives on this car's field; else null.
    Car* next() const;
    // This car and every car behind it, each once: a train read from a
    // record may close into a ring.
    std::vector<Car*> train();

    int direction() const { return m_direction; }
    void set_direction(int direction) { m_direction = direction; }
    const Vector2<int>& tail_cell() const { return m_tail_cell; }
    float drive_speed() const { return m_drive_speed; }
    float drive_acceleration() const { return m_drive_acceleration; }

protected:
    // The sprite's "state" of this car and of every car behind it.
    void show_state(const char* state);

    float m_drive_speed = 0.0f;
    float m_drive_acceleration = 0.0f;
    int m_direction = 0;
    WeakPtr<Car> m_next;
    Vector2<int> m_tail_cell{-1, -1};

private:
    // This car's own step.
    void step_to(const Vector2<int>& cell, bool accelerate, float factor);
    // The cell drops the car when it holds it.
    void release_cell(const Vector2<int>& cell);
};

} // namespace vek
