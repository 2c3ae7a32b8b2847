// The time source of sprite animation: turns clock or parameter values into
// a position inside a period, folded by the cyclic mode, and a coefficient
// in 0..1 shaped by the coefficient law.
#pragma once

#include "base/binaryio.h"
#include "base/intrusive.h"
#include "skin/skinio.h"

#include <cstdint>

namespace vek {

class SpriteBase;

class SpriteTimer : public BinaryIO, public IntrusivePolymorph, public SkinIO {
public:
    enum class Cyclic : int { none = 0, loop = 1, pingpong = 2 };
    enum class CoeffLaw : int {
        linear = 0,
        cos = 1,
        sin = 2,
        fullsin = 3,
        random = 4,
        reverse = 5,
        linear_swing = 6,
    };

    SpriteTimer();
    // Copies the run state too; the new owner's set_owner resets it.
    SpriteTimer(const SpriteTimer& other);
    SpriteTimer& operator=(const SpriteTimer&) = delete;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;

    // Ignored unless `parameter` is the timer's.
    void update(int parameter, int value);
    void reset();

    void set_period(int ms);
    void set_cyclic(Cyclic cyclic);
    void set_parameter(int parameter);
    void set_owner(SpriteBase* owner);
    void set_period_spread(int spread) { m_period_spread = spread; }
    void set_start_offset(int offset) { m_start_offset = offset; }
    void set_random_start(bool random_start) { m_random_start = random_start; }
    // No reset: callers change the law of a running timer.
    void set_coeff_law(CoeffLaw law) { m_coeff_law = law; }

    int parameter() const { return m_parameter; }
    int period() const { return m_period; }
    int period_spread() const { return m_period_spread; }
    Cyclic cyclic() const { return m_cyclic; }
    CoeffLaw coeff_law() const { return m_coeff_law; }
    int start_offset() const { return m_start_offset; }
    bool random_start() const { return m_random_start; }
    SpriteBase* owner() const { return m_owner; }
    bool is_started() const { return m_started; }

    // Clock values are the low 32 bits of a clock that wraps: the
    // differences below are taken modulo 2^32.
    int position() const;
    int elapsed() const;
    int delta() const;
    int last_value() const;
    bool is_finished() const;
    // Before start, the law at position 0 (a fresh draw for "random").
    float coefficient() const;
    float law(int position) const;
    int effective_period() const;
    void finish_in(int ms);
    int time_at(float fraction) const;
    float fraction_at(int position) const;

private:
    int m_parameter = -1;
    int m_period = 1000;
    int m_period_spread = 0;
    Cyclic m_cyclic = Cyclic::none;
    CoeffLaw m_coeff_law = CoeffLaw::linear;
    int m_start_offset = 0;
    bool m_random_start = false;
    SpriteBase* m_owner = nullptr;

    bool m_started = false;
    int m_effective_period = -1;
    float m_coefficient = 0;
    std::uint32_t m_start_time = 0;
    std::uint32_t m_current_time = 0;
    std::uint32_t m_previous_time = 0;
};

} // namespace vek
