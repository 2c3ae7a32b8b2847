// An artist whose back end keeps nothing: batches are counted and dropped.
#pragma once

#include "Art/artist.h"

#include <vector>

namespace vek {
namespace testing {

class NullArtist : public Artist {
public:
    SharedPtr<Texture> grab_frame() override { return {}; }
    RectF viewport_rect() const override { return {0, 0, 1024, 768}; }
    void apply_blend(int) override {}
    void apply_address_mode(bool) override {}
    bool begin() override { return true; }
    void end() override {}
    void draw_vertices() override { ++batches; }
    void lock_vertices() override
    {
        Artist::lock_vertices();
        set_vertex_buffer(m_storage.data());
    }

    long batches = 0;

private:
    std::vector<BatchVertex> m_storage = std::vector<BatchVertex>(k_capacity);
};

} // namespace testing
} // namespace vek
