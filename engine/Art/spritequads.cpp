/*
 * Keeps a count and capacity beside a pointer that is either the inline quad or a heap block.
 * Every growth goes through reserve, and the destructor and shrink free only a heap block.
 */
#include "Art/spritequads.h"

#include <algorithm>

namespace vek {

SpriteQuads::SpriteQuads(const SpriteQuads& other)
{
    *this = other;
}

SpriteQuads& SpriteQuads::operator=(const SpriteQuads& other)
{
    if (this != &other) {
        reserve(other.m_count);
        std::copy(other.begin(), other.end(), m_quads);
        m_count = other.m_count;
    }
    return *this;
}

SpriteQuads::~SpriteQuads()
{
    if (on_heap())
        delete[] m_quads;
}

void SpriteQuads::insert(quad* position, const quad& q)
{
    if (m_count == m_capacity) {
        // The position is kept as an index because reserve may move the quads to a new block.
        const auto index = position - m_quads;
        reserve(m_capacity ? m_capacity * 2 : 1);
        position = m_quads + index;
    }
    std::copy_backward(position, end(), end() + 1);
    *position = q;
    ++m_count;
}

void SpriteQuads::reserve(unsigned n)
{
    if (m_capacity >= n)
        return;
    // Asking for 1 quad while still inline needs no block, since the inline quad already gives a
    // capacity of 1.
    if (on_heap() || n > 1) {
        quad* block = new quad[n];
        std::copy(begin(), end(), block);
        if (on_heap())
            delete[] m_quads;
        m_quads = block;
    }
    m_capacity = n;
}

void SpriteQuads::resize(unsigned n)
{
    reserve(n);
    m_count = n;
}

void SpriteQuads::shrink()
{
    if (!on_heap())
        return;
    if (m_count > 0)
        m_inline = m_quads[0];
    delete[] m_quads;
    m_quads = &m_inline;
    m_count = m_count > 0 ? 1 : 0;
    m_capacity = 1;
}

} // namespace vek
