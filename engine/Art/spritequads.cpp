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
    if (on_heap() || n > 1) {
        quad* block = new quad[n];
        std::copy(begin(), end(), block);
        if (on_heap())
            delete[] m_quads;
        m_quads = block;
    }
    m_capacity = n;
}

} // namespace vek
