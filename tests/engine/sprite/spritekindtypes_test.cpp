// The frame, canvas, camera, extern and sound sprites are known to the type
// registry by their full names, with their bases, and come back from
// object streams and copies as themselves.
#include "sprite/camerasprite.h"
#include "sprite/canvassprite.h"
#include "sprite/externsprite.h"
#include "sprite/framesprite.h"
#include "sprite/soundsprite.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

namespace vek {
namespace spritekindtypes_test {

// One row per sprite kind: its full name, its type, the types it must count as, and a factory for
// a fresh instance.
struct Kind {
    const char* name;
    Type type;
    std::vector<Type> kinds_of;
    SharedPtr<Sprite> (*make)();
};

template <class T>
SharedPtr<Sprite> make()
{
    return SharedPtr<Sprite>(new T);
}

TEST(SpriteKindTypes, RegisteredByFullNameWithTheirBases)
{
    frame_sprite_anchor();
    canvas_sprite_anchor();
    camera_sprite_anchor();
    extern_sprite_anchor();
    sound_sprite_anchor();
    const Kind kinds[] = {
        {"vek::FrameSprite", type_of<FrameSprite>(), {type_of<Sprite>(), type_of<SpriteBase>()}, make<FrameSprite>},
        {"vek::CanvasSprite",
         type_of<CanvasSprite>(),
         {type_of<ImageSprite>(), type_of<Sprite>(), type_of<SpriteBase>()},
         make<CanvasSprite>},
        {"vek::CameraSprite", type_of<CameraSprite>(), {type_of<Sprite>(), type_of<SpriteBase>()}, make<CameraSprite>},
        {"vek::ExternSprite", type_of<ExternSprite>(), {type_of<Sprite>(), type_of<SpriteBase>()}, make<ExternSprite>},
        {"vek::SoundSprite", type_of<SoundSprite>(), {type_of<Sprite>(), type_of<SpriteBase>()}, make<SoundSprite>},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // The type's name is the full name, namespace included.
        EXPECT_EQ(std::string(k.type.c_str()), k.name);
        rtti::ClassBase* desc = TypeRegistry::find_class(k.type);
        ASSERT_NE(desc, nullptr);
        for (const Type& base : k.kinds_of)
            EXPECT_TRUE(desc->is(base)) << base.c_str();
        // No sprite kind counts as a Resource.
        EXPECT_FALSE(desc->is(type_of<Resource>()));

        // Through an object stream and a copy, each comes back as itself.
        const SharedPtr<Sprite> original = k.make();
        // Writes through a read-write buffer, then reads from a separate read-only buffer over the
        // same bytes. The writer's scope closes before the reading starts.
        MemBuffer buffer(Buffer::READ | Buffer::WRITE);
        {
            BStream out(&buffer);
            out.write_shared(original);
        }
        MemBuffer in_buffer(Buffer::READ, buffer.data(), buffer.size());
        BStream in(&in_buffer);
        SharedPtr<Sprite> back;
        in.read_shared(back);
        ASSERT_NE(back, nullptr);
        // The dynamic type must be the kind that was written, not just Sprite.
        EXPECT_EQ(dynamic_type_of<Sprite>(back.get()), k.type);
        // clone keeps the dynamic type as well.
        SharedPtr<Sprite> copy(clone(back.get()));
        EXPECT_EQ(dynamic_type_of<Sprite>(copy.get()), k.type);
    }
    // The sprite resource handle is registered under its full template name and counts as a
    // ResHandleBase.
    rtti::ClassBase* pattern = TypeRegistry::find_class(type_of<ResHandle<Sprite>>());
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(std::string(type_of<ResHandle<Sprite>>().c_str()), "vek::ResHandle<vek::Sprite>");
    EXPECT_TRUE(pattern->is(type_of<ResHandleBase>()));
}

} // namespace spritekindtypes_test
} // namespace vek
