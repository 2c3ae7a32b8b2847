// Attractors of particles: each particle's move controller keeps a weak
// reference to a target and a parameter the target chose for it, and asks
// for the point of that parameter on every tick. The curve target spreads
// its particles along a chain of Bezier curves read from a skin node.
#pragma once

#include "Math/bezier.h"
#include "Math/matrix.h"
#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "skin/skinio.h"

#include <string>
#include <vector>

namespace vek {

class TStream;

class ParticleTarget {
public:
    // What the self handle owns. Its count block is its own, not that of
    // the object deriving from the target, so a reference to the cell reads
    // absent as soon as the target is destroyed, whoever still holds the
    // object.
    struct Cell {
        ParticleTarget* target;
    };
    using Ref = WeakPtr<Cell>;

    ParticleTarget();
    // A copy gets a cell of its own: references never follow a copy.
    ParticleTarget(const ParticleTarget&);
    ParticleTarget& operator=(const ParticleTarget&) { return *this; }
    virtual ~ParticleTarget();

    // Chooses the parameter of a new particle.
    virtual int new_parameter() = 0;
    // The world point a particle with this parameter is drawn to; asked on
    // every tick, so targets may move.
    virtual Vector2<float> point(int parameter) = 0;

    Ref handle() const { return Ref(m_self); }
    // The live target of a reference, or null.
    static ParticleTarget* resolve(const Ref& ref) { return ref.valid() ? ref.get()->target : nullptr; }

private:
    SharedPtr<Cell> m_self;
};

class CurveParticleTarget : public ParticleTarget, public SkinIO {
public:
    // Parameters run over the chain's length in this many steps.
    static constexpr int k_steps = 20000;

    CurveParticleTarget() = default;

    int new_parameter() override;
    Vector2<float> point(int parameter) override;
    void read_skin(const SkinPath& path) override;

    // The "ai_curves" syntax: points as numbers before the operators that
    // use them, y upward. The curves are appended; a bad number throws
    // boost::bad_lexical_cast, too few points for an operator is a syntax
    // error of the stream.
    void append_path(const std::string& text);
    // The "curves" block: "{", curves in their text form, "}".
    void read_curves(TStream& stream);
    // Recomputes the lengths and their sum from `curves`.
    void measure();

    void set_transform(const Matrix3& transform)
    {
        m_transform = transform;
        m_has_transform = true;
    }

    std::vector<CubicBezier> curves;

    const std::vector<float>& lengths() const { return m_lengths; }
    float total_length() const { return m_total_length; }

private:
    std::vector<float> m_lengths;
    float m_total_length = 0;
    bool m_has_transform = false;
    Matrix3 m_transform;
};

} // namespace vek
