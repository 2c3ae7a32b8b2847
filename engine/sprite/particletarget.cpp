/*
 * Gives each particle target a self cell that weak references can outlive, and implements the
 * curve target. The curve target picks a random parameter for each new particle and turns it into
 * a point at that fraction of the chain's arc length. An optional transform then maps that point.
 * read_skin replaces the curves with the "curves" block, appends the "ai_curves" path, then
 * measures, so lengths and curves line up.
 */
#include "sprite/particletarget.h"

#include "sprite/spriterandom.h"

#include "skin/skinreaders.h"

#include "base/numconvert.h"
#include "base/stringtstream.h"

#include <algorithm>

namespace vek {

// The cell points back at this target; destroying the target releases it, so references taken
// through handle() stop resolving.
ParticleTarget::ParticleTarget() : m_self(new Cell{this}) {}

ParticleTarget::ParticleTarget(const ParticleTarget&) : m_self(new Cell{this}) {}

ParticleTarget::~ParticleTarget() = default;

// --- Curve target.

int CurveParticleTarget::new_parameter()
{
    // Scales the random value onto the step range: 16384 gives 10000, half-way along the chain.
    return sprite_random() * k_steps / 32768;
}

Vector2<float> CurveParticleTarget::point(int parameter)
{
    if (curves.empty())
        return {0, 0};
    // Turns the parameter into an arc length and walks the curves: with lengths 30 and 70,
    // parameter 10000 gives d = 50, which passes the first curve and lands at t = 20 / 70 on the
    // second.
    float d = std::min(m_total_length, float(parameter) * m_total_length / float(k_steps));
    const std::size_t count = std::min(curves.size(), m_lengths.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A curve of length 0 is always passed, so it never divides.
        if (d - m_lengths[i] >= 0) {
            d -= m_lengths[i];
            continue;
        }
        const Vector2<float> p = curves[i].point_at(d / m_lengths[i]);
        if (!m_has_transform)
            return p;
        const Matrix3& m = m_transform;
        // Row-vector convention: the point times the 2x2 part, plus the translation row.
        return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]};
    }
    return {0, 0};
}

void CurveParticleTarget::read_skin(const SkinPath& path)
{
    SkinPath at(path);
    std::string text;
    read_skin_key(at, StrCache("curves"), text);
    {
        // The stream's scope closes before text is reused for the next key.
        StringTStream stream(text.c_str());
        curves.clear();
        read_curves(stream);
    }
    read_skin_key(at, StrCache("ai_curves"), text);
    append_path(text);
    // Measured after both sources are in, so that m_lengths covers every curve.
    measure();
}

void CurveParticleTarget::read_curves(TStream& stream)
{
    stream.expect("{");
    while (!stream.eof() && !stream.peek_is("}"))
        curves.push_back(read_bezier(stream));
    stream.expect("}");
}

void CurveParticleTarget::append_path(const std::string& text)
{
    StringTStream stream(text.c_str());
    std::vector<Vector2<float>> stack;
    // Reports a stream error when too few points are stacked; the operator is then skipped.
    const auto operands = [&](std::size_t needed, const char* what) {
        if (stack.size() < needed)
            stream.error((std::string("path operator '") + what + "' needs " + std::to_string(needed) +
                          " points")
                             .c_str());
        return stack.size() >= needed;
    };
    while (!stream.eof()) {
        const std::string token = stream.read_token();
        if (token == "m" || token == "M") {
            if (operands(1, token.c_str()))
                stack.erase(stack.begin(), stack.end() - 1);
        } else if (token == "l" || token == "L") {
            if (!operands(2, token.c_str()))
                continue;
            const Vector2<float> p0 = stack[stack.size() - 2];
            const Vector2<float> p1 = stack.back();
            // A line becomes a straight cubic with controls at the thirds: from (0, 0) to (3, -3)
            // gives controls (1, -1) and (2, -2).
            const Vector2<float> third = (p1 - p0) / 3.0f;
            curves.emplace_back(p0, p0 + third, p1 - third, p1);
            stack.erase(stack.end() - 2);
        } else if (token == "c" || token == "C") {
            if (!operands(4, token.c_str()))
                continue;
            const auto first = stack.end() - 4;
            curves.emplace_back(first[0], first[1], first[2], first[3]);
            // The three points before the end are dropped, so the end point starts the next
            // segment.
            stack.erase(first, first + 3);
        } else {
            const float x = string_to_float(token);
            const float y = string_to_float(stream.read_token());
            // y is negated to turn the path's upward y into the engine's.
            stack.emplace_back(x, -y);
        }
    }
}

void CurveParticleTarget::measure()
{
    m_lengths.clear();
    m_total_length = 0;
    for (const CubicBezier& curve : curves) {
        const float length = curve.length();
        m_lengths.push_back(length);
        m_total_length += length;
    }
}

} // namespace vek
