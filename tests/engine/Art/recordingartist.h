// A recording back end of the artist: every batch it is handed, with the
// state the back end had been told when it came, and every state call.
#pragma once

#include "Art/artist.h"
#include "Art/texture.h"

#include <string>
#include <vector>

namespace vek {
namespace testing {

struct Batch {
    int kind = -1;
    std::vector<BatchVertex> vertices;
    // What the back end had been told last.
    int blend = -1;
    bool repeat = false;
    int texture = -1;
    int secondary = -1;
    bool add_signed = false;
    Color secondary_color;
    RectF scissor;
    bool drawn_unlocked = false;
};

class RecordingArtist : public Artist {
public:
    SharedPtr<Texture> grab_frame() override
    {
        ++grabs;
        return grabbed;
    }
    RectF viewport_rect() const override { return viewport; }
    void apply_blend(int mode) override
    {
        told.blend = mode;
        calls.push_back("blend " + std::to_string(mode));
    }
    void apply_address_mode(bool r) override
    {
        told.repeat = r;
        calls.push_back(std::string("address ") + (r ? "repeat" : "clamp"));
    }
    void apply_texture(int handle) override
    {
        Artist::apply_texture(handle);
        told.texture = handle;
        calls.push_back("texture " + std::to_string(handle));
    }
    void apply_secondary_texture(int handle, bool signed_add) override
    {
        Artist::apply_secondary_texture(handle, signed_add);
        told.secondary = handle;
        told.add_signed = signed_add;
        calls.push_back("secondary " + std::to_string(handle) + (signed_add ? " add_signed" : " modulate"));
    }
    void apply_secondary_color(const Color& color) override
    {
        Artist::apply_secondary_color(color);
        told.secondary_color = color;
        calls.push_back("secondary color");
    }
    void apply_scissor(const RectF& rect) override
    {
        Artist::apply_scissor(rect);
        told.scissor = rect;
        calls.push_back("scissor");
    }
    bool begin() override
    {
        calls.push_back("begin");
        return can_begin;
    }
    void end() override { calls.push_back("end"); }
    void end_unchanged() override { calls.push_back("end unchanged"); }
    void draw_vertices() override
    {
        Batch batch = told;
        batch.kind = primitive_kind();
        batch.vertices.assign(storage.begin(), storage.begin() + vertex_count());
        batch.drawn_unlocked = vertices() == nullptr;
        batches.push_back(batch);
    }
    void lock_vertices() override
    {
        Artist::lock_vertices();
        set_vertex_buffer(storage.data());
    }

    std::vector<int> batch_sizes() const
    {
        std::vector<int> sizes;
        for (const Batch& batch : batches)
            sizes.push_back(int(batch.vertices.size()));
        return sizes;
    }

    bool can_begin = true;
    // What grab_frame answers, and how often it was asked.
    SharedPtr<Texture> grabbed;
    int grabs = 0;
    RectF viewport{0, 0, 1024, 768};
    std::vector<BatchVertex> storage = std::vector<BatchVertex>(k_capacity);
    std::vector<Batch> batches;
    std::vector<std::string> calls;
    // The state as told so far; each batch is drawn with a copy.
    Batch told;
};

} // namespace testing
} // namespace vek
