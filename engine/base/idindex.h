// Values by the ids a binary stream counts: a vector indexed by id for the
// dense ids our writer gives, a map for any other (hostile data), so that no
// id read from a file sizes an allocation.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace vek {

// T's default value is "nothing recorded" and tests false.
template <class T>
class IdIndex {
public:
    const T* find(int id) const
    {
        if (id >= 0 && static_cast<std::size_t>(id) < m_dense.size() && m_dense[id])
            return &m_dense[id];
        if (m_sparse.empty())
            return nullptr;
        auto found = m_sparse.find(id);
        return found == m_sparse.end() ? nullptr : &found->second;
    }
    T* find(int id) { return const_cast<T*>(static_cast<const IdIndex&>(*this).find(id)); }

    // The vector grows to take `id` only when that leaves it below
    // `dense_limit` entries; the caller bounds that by what it has recorded.
    void set(int id, const T& value, std::size_t dense_limit)
    {
        const std::size_t index = static_cast<std::size_t>(id);
        if (id >= 0 && index >= m_dense.size() && index < dense_limit) {
            // Mostly the next id, as they are counted.
            if (index == m_dense.size())
                m_dense.emplace_back();
            else
                m_dense.resize(index + 1);
        }
        if (id < 0 || index >= m_dense.size()) {
            m_sparse[id] = value;
            return;
        }
        // One place per id: the vector may have grown over one the map holds.
        if (!m_sparse.empty())
            m_sparse.erase(id);
        m_dense[index] = value;
    }

    void erase(int id)
    {
        if (id >= 0 && static_cast<std::size_t>(id) < m_dense.size())
            m_dense[id] = T();
        if (!m_sparse.empty())
            m_sparse.erase(id);
    }

    void clear()
    {
        m_dense.clear();
        m_sparse.clear();
    }

    // Ids below this are held in the vector.
    std::size_t dense_size() const { return m_dense.size(); }

private:
    std::vector<T> m_dense;
    std::unordered_map<int, T> m_sparse;
};

} // namespace vek
