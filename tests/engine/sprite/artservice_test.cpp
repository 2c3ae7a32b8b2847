/*
 * Tests how the art service starts and shuts down within the mainframe and the resource service.
 * Starting needs the mainframe and then the resource service. Once it has started, bitmaps, fonts
 * and sprites load through loaders it registers, which are asked before loaders added later. The
 * fixture fills a working folder with a picture, a font that uses the picture as its page, and a
 * sprite, and adds a texture loader that needs no GL. Shutdown drops the font, texture and sprite
 * records but keeps bitmaps and the loaders.
 */
#include "Art/artservice.h"

#include "Art/bitmap.h"
#include "Art/font.h"
#include "sprite/sprite.h"
#include "Art/texture.h"

#include "../Art/faketexture.h"
#include "../Art/fonts.h"
#include "../Art/images.h"

#include "../base/errorcapture.h"
#include "../res/resfixture.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace artservice_test {

using testing::message_of;

TEST(ArtServiceStart, WithoutTheMainframeNothingStarts)
{
    // Checked first, so the error comes from the missing mainframe and not from a later step.
    ASSERT_EQ(Mainframe::instance(), nullptr);
    EXPECT_EQ(message_of<errors::MainframeNotInited>([] { init_art_service(); }),
              "mainframe not inited for initialization of service \"art\"");
}

// Loads a resource of the type by name; null when it could not be had.
Resource* load_resource(Res& res, const Type& type, const std::string& name, int flags = 0)
{
    // Version 0 of the named id, looked up as the given type.
    ResDesc desc(type, ResID(name, 0));
    const SharedPtr<ResRecord> record = res.load(desc, flags);
    // No record means nothing was loaded, which is reported as null.
    return record ? record->m_resource.get() : nullptr;
}

std::string sprite_file()
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    // The sprite is written the way a .spr file holds it, through write_shared.
    stream.write_shared(SharedPtr<Sprite>(new Sprite));
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

std::string tga_picture()
{
    Bitmap picture;
    // A 4x2 one-channel picture; EachArtTypeLoadsThroughItsOwnLoader checks this size.
    picture.create(Bitmap::BF_L8, {4, 2});
    testing::fill_pattern(picture);
    return testing::write_image(picture, "tga");
}

// A working folder with a picture, a font whose page is that picture, and a
// sprite; the resource service made on it by each test.
class ArtService : public testing::ResFixture {
protected:
    ArtService()
    {
        sprite_anchor();
        testing::InfoFile font = testing::sample_info();
        font.page = "page.tga";
        folder.put("art/page.tga", tga_picture());
        folder.put("art/sample.fnt", testing::info_text(font));
        folder.put("art/plain.spr", sprite_file());
    }
    ~ArtService() override
    {
        // Tests that never created a mainframe skip the shutdown.
        if (Mainframe::instance())
            shutdown_art_service();
    }

    // The service with the art loaders and a texture loader without GL.
    void start_all()
    {
        // The resource service must be up before the art service starts. The texture loader is
        // added after, so it comes behind the art service's own loaders.
        start();
        init_art_service();
        res->add_loader(SharedPtr<ResLoader>(new testing::FakeTextureLoader), type_of<Texture>());
    }

    int loaded(const Type& type)
    {
        int count = 0;
        // Records can be null, so only non-null ones are counted.
        res->for_each_record(type, [&](const ResDesc&, ResRecord* record) { count += record != nullptr; });
        return count;
    }
};

TEST_F(ArtService, BeforeTheResourceServiceNothingIsRegistered)
{
    // A mainframe exists, but no resource service yet.
    Mainframe::create();
    {
        // Handled, the start goes on and must register nothing.
        testing::HandleAll handle_all;
        init_art_service();
        // The missing resource service is reported once and handled, and the start goes on.
        EXPECT_EQ(handle_all.handled, 1);
    }
    EXPECT_EQ(message_of<errors::MasterServiceNotInited>([] { init_art_service(); }),
              "master service \"res\" not inited for initialization of service \"art\"");

    init_res_service(0);
    res = Res::instance();
    // Loading now fails for every art type, which shows that the handled start registered no
    // loader.
    for (const Type* type : {&type_of<Bitmap>(), &type_of<Font>(), &type_of<Sprite>()}) {
        ResDesc desc(*type, ResID("art/page.tga", 0));
        EXPECT_THAT(message_of<errors::ResourceFailedToLoad>([&] { res->load(desc, 0); }),
                    ::testing::HasSubstr("no suitable resource loaders registered"))
            << type->c_str();
    }
}

TEST_F(ArtService, EachArtTypeLoadsThroughItsOwnLoader)
{
    start_all();
    const Bitmap* bitmap = dynamic_cast<Bitmap*>(load_resource(*res, type_of<Bitmap>(), "art/page.tga"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->size(), Vector2<int>(4, 2));

    Font* font = dynamic_cast<Font*>(load_resource(*res, type_of<Font>(), "art/sample.fnt"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->text_width(L"AV", 1), 19);
    // The font's page picture comes back as a texture through the fake loader.
    ResHandle<Texture> page = font->texture();
    EXPECT_NE(page.get(), nullptr);

    EXPECT_NE(dynamic_cast<Sprite*>(load_resource(*res, type_of<Sprite>(), "art/plain.spr")), nullptr);
}

TEST_F(ArtService, LoadersAddedLaterAreAskedOnlyAfterTheArtServicesOwn)
{
    start_all();
    const SharedPtr<testing::TextLoader> later(new testing::TextLoader);
    res->add_loader(later, type_of<Font>());
    ASSERT_NE(load_resource(*res, type_of<Font>(), "art/sample.fnt"), nullptr);
    // The art service's font loader answered first, so the later loader was never asked.
    EXPECT_TRUE(later->asked.empty());
    // A picture is no font: the font loader gives up and the next one is asked.
    load_resource(*res, type_of<Font>(), "art/page.tga", Res::TRY);
    EXPECT_EQ(later->asked, (std::vector<std::string>{"art/page.tga"}));
}

TEST_F(ArtService, ShutdownDropsFontsTexturesAndSpritesButNotBitmaps)
{
    start_all();
    // The handles keep the bitmap and the font loaded; the font's page adds one texture record.
    ResHandle<Bitmap> bitmap(ResID("art/page.tga", 0));
    ResHandle<Font> font(ResID("art/sample.fnt", 0));
    ASSERT_NE(bitmap.get(), nullptr);
    ASSERT_NE(font.get(), nullptr);
    ASSERT_NE(load_resource(*res, type_of<Sprite>(), "art/plain.spr"), nullptr);
    ASSERT_EQ(loaded(type_of<Texture>()), 1);
    ASSERT_EQ(loaded(type_of<Font>()), 1);
    ASSERT_EQ(loaded(type_of<Sprite>()), 1);

    shutdown_art_service();
    EXPECT_EQ(loaded(type_of<Font>()), 0);
    EXPECT_EQ(loaded(type_of<Texture>()), 0);
    EXPECT_EQ(loaded(type_of<Sprite>()), 0);
    EXPECT_EQ(loaded(type_of<Bitmap>()), 1);
    // The bitmap's record can still be found by its description.
    EXPECT_NE(res->find_record(ResDesc(type_of<Bitmap>(), ResID("art/page.tga", 0))), nullptr);

    // The loaders stay: the font loads again.
    EXPECT_NE(load_resource(*res, type_of<Font>(), "art/sample.fnt"), nullptr);
}

} // namespace artservice_test
} // namespace vek
