// A sprite's geometry: a growable list of quads, the first held inline so
// that a sprite of one quad needs no heap block.
#pragma once

#include "Art/artvertex.h"

#include <array>

namespace vek {

class SpriteQuads {
public:
    // Four vertices in drawing order.
    using quad = std::array<ArtVertex, 4>;

    SpriteQuads() = default;
    SpriteQuads(const SpriteQuads& other);
    SpriteQuads& operator=(const SpriteQuads& other);
    ~SpriteQuads();

    quad* begin() { return m_quads; }
    quad* end() { return m_quads + m_count; }
    const quad* begin() const { return m_quads; }
    const quad* end() const { return m_quads + m_count; }
    quad& operator[](unsigned index) { return m_quads[index]; }
    const quad& operator[](unsigned index) const { return m_quads[index]; }
    unsigned size() const { return m_count; }
    unsigned capacity() const { return m_capacity; }

    // Before the position; the end appends. A full list first doubles its
    // capacity (1 from 0).
    void insert(quad* position, const quad& q);
    // Never shrinks. The inline quad holds a capacity of 1.
    void reserve(unsigned n);
    // Grows the storage to exactly n quads when it holds fewer (keeping the
    // quads in use) and sets the count to n.
    void resize(unsigned n);
    // Back to the inline quad: the heap block is freed and at most one quad
    // is kept.
    void shrink();

private:
    bool on_heap() const { return m_quads != &m_inline; }

    quad m_inline;
    quad* m_quads = &m_inline;
    unsigned m_count = 0;
    unsigned m_capacity = 0;
};

} // namespace vek
