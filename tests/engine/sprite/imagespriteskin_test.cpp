// The image sprite's skin functions over a resource folder.
#include "../Art/faketexture.h"
#include "../Art/images.h"

#include "../res/resfixture.h"

#include "sprite/imagesprite.h"

#include "skin/skin.h"

#include <gtest/gtest.h>

namespace vek {
namespace imagespriteskin_test {

// A working folder with a 10 x 7 picture and a skin whose sprite names it.
class ImageSpriteSkinFunctions : public testing::ResFixture {
protected:
    ImageSpriteSkinFunctions()
    {
        image_sprite_anchor();
        // Before the resource service: the skin's documents stay unloaded.
        SkinInitQueue::global().run();
        Bitmap bitmap;
        bitmap.create(Bitmap::BF_RGBA8, {10, 7});
        start({{"pics/tree.png", testing::write_image(bitmap, "png")}});
        res->add_loader(SharedPtr<ResLoader>(new testing::FakeTextureLoader), type_of<Texture>());
        m_skin.add_text(SkinPath(), "s { texture \"Pics/Tree.PNG\" size x }\nbare { size x }");
    }
    Skin m_skin;
};

TEST_F(ImageSpriteSkinFunctions, AnswerTheSiblingTexturesImageSize)
{
    EXPECT_EQ(m_skin.call_function(StrCache("image_sprite_texture_size"), {}, SkinPath("s.size")), "(10,7)");
    EXPECT_EQ(m_skin.call_function(StrCache("image_sprite_texture_center"), {}, SkinPath("s.size")), "(5,3)");
    EXPECT_THROW(m_skin.call_function(StrCache("image_sprite_texture_size"), {}, SkinPath("bare.size")),
                 errors::NodeNotFound);
}

} // namespace imagespriteskin_test
} // namespace vek
