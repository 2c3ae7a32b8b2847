// The sound sprite on the audio service: when it plays and stops, variants,
// panning that follows the sprite, the silence counter, copies, and its
// skin and binary forms.
#include "../audio/audiorig.h"
#include "../base/binaryform.h"
#include "../skin/skintest.h"

#include "sprite/soundsprite.h"
#include "sprite/spriterandom.h"

#include "base/clone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace soundsprite_test {

using testing::AudioRig;

// Reads the pan the mixer holds for the sound's channel. The start value of -2 differs from every
// pan these tests expect (-1, 0 and 1), so a read that leaves it untouched cannot pass as a real
// pan.
float pan_of(const Sound& sound)
{
    float value = -2.0f;
    Audio::instance()->mixer().channel_get_attribute(sound.id(), MIXER_ATTRIB_PAN, &value);
    return value;
}

// Each test starts with one SoundSprite playing music/a.ogg under a plain root sprite. The
// AudioRig member provides the audio service behind Audio::instance().
class SoundSpriteTest : public ::testing::Test {
protected:
    SoundSpriteTest()
    {
        sound_sprite_anchor();
        sprite->set_sample(ResHandle<Sample>(ResID("music/a.ogg", 0)));
        root->add_child(sprite);
    }
    // The silence counter and the random source are global. Resetting them here keeps one test's
    // settings from reaching the next.
    ~SoundSpriteTest() override
    {
        sound_sprite_silence = 0;
        set_sprite_random_source(nullptr);
    }

    // Each call ticks at a time 10 later than the one before, so the first run ticks at 10, the
    // next at 20, and so on.
    void run(Sprite& s) { s.tick({-1, m_time += 10}); }
    bool sounding(const SoundSprite& s) { return s.sound().is_active(); }

    AudioRig rig;
    SharedPtr<Sprite> root{new Sprite};
    SharedPtr<SoundSprite> sprite{new SoundSprite};
    int m_time = 0;
};

TEST_F(SoundSpriteTest, PlaysWhenStartedAndShownAndNotBefore)
{
    sprite->play_sample();
    EXPECT_FALSE(sounding(*sprite));
    root->set_hidden(true);
    run(*root);
    run(*root);
    // The two ticks start the sprite even while its root is hidden, yet it stays silent.
    ASSERT_TRUE(sprite->started());
    EXPECT_FALSE(sounding(*sprite));
    root->set_hidden(false);
    // Showing the root again starts the sound at once, with no further tick.
    EXPECT_TRUE(sounding(*sprite));
    EXPECT_EQ(sprite->sound().group(), Sound::group_effects);
    EXPECT_FALSE(sprite->sound().loop());

    // A sprite that is not active with its ancestors does not play.
    SharedPtr<SoundSprite> idle(new SoundSprite);
    idle->set_sample(sprite->sample());
    root->add_child(idle);
    run(*root);
    EXPECT_TRUE(sounding(*idle));
    // The idle child was already sounding at this point. After this condition it counts as
    // inactive, so the sound stops, and play_sample does not bring it back.
    root->set_state_condition(1, 1);
    idle->play_sample();
    EXPECT_FALSE(sounding(*idle));
}

TEST_F(SoundSpriteTest, StopsWhenHiddenOrInactiveUnlessPerpetual)
{
    struct Case {
        bool perpetual;
        bool by_state;
        bool sounding_after;
    };
    // Each case starts a looping sound and then either hides the parent or makes it inactive
    // through a state condition. The sound should go on only for a perpetual sprite, whichever way
    // it was stopped.
    const Case cases[] = {
        {false, false, false},
        {false, true, false},
        {true, false, true},
        {true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.perpetual) + (c.by_state ? " state" : " hidden"));
        SharedPtr<Sprite> parent(new Sprite);
        SharedPtr<SoundSprite> s(new SoundSprite);
        s->set_sample(sprite->sample());
        // The sound loops, so it is still going at the check unless hiding or the state actually
        // stopped it.
        s->set_loop(true);
        s->set_perpetual(c.perpetual);
        parent->add_child(s);
        run(*parent);
        ASSERT_TRUE(sounding(*s));
        ASSERT_TRUE(s->sound().loop());
        if (c.by_state)
            parent->set_state_condition(1, 1);
        else
            parent->set_hidden(true);
        EXPECT_EQ(sounding(*s), c.sounding_after);
    }
}

TEST_F(SoundSpriteTest, EachPlayPicksAVariantByTheDraw)
{
    struct Case {
        int draw;
        unsigned chosen;
    };
    // (3 * draw) / 32768.
    const Case cases[] = {{0, 0}, {10922, 0}, {10923, 1}, {21845, 1}, {21846, 2}, {32767, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        // The lambda captures the array entry by reference. The array lives for the whole test,
        // and the fixture's destructor clears the source afterwards.
        set_sprite_random_source([&c] { return c.draw; });
        SharedPtr<SoundSprite> s(new SoundSprite);
        s->set_sample(sprite->sample());
        s->set_variant_samples({ResHandle<Sample>(ResID("music/a.ogg", 0)), ResHandle<Sample>(ResID("music/b.ogg", 0)),
                                ResHandle<Sample>(ResID("music/c.ogg", 0))});
        run(*s);
        EXPECT_TRUE(sounding(*s));
        // Only the drawn variant gets a loaded record, and the others stay unloaded. For a draw of
        // 10923 that is index 1, music/b.ogg.
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(s->variant_samples()[i].record() != nullptr, i == c.chosen) << i;
        // The plain sample is not used.
        EXPECT_EQ(s->sample().record(), nullptr);
    }
}

TEST_F(SoundSpriteTest, TheTagVolumeAndStartAreHandedToTheSound)
{
    sprite->set_tag(7);
    sprite->set_volume(0.25f);
    run(*root);
    ASSERT_TRUE(sounding(*sprite));
    EXPECT_EQ(sprite->sound().tag(), 7);
    EXPECT_FLOAT_EQ(sprite->sound().volume(), 0.25f);
    float volume = 0.5f;
    // A set through the property returns 0 and changes the volume of the sound that is already
    // playing.
    EXPECT_EQ(sprite->property(PropertyOwner::op_set, SP_VOLUME, &volume), 0);
    EXPECT_FLOAT_EQ(sprite->sound().volume(), 0.5f);
    volume = 0;
    sprite->property(PropertyOwner::op_get, SP_VOLUME, &volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);

    // A new sample through the property plays at once.
    ResHandle<Sample> other(ResID("music/b.ogg", 0));
    const MixerHandle before = sprite->sound().id();
    // Replacing the sample makes a new mixer channel, so the id differs from the one saved before.
    sprite->property(PropertyOwner::op_set, SP_SAMPLE, &other);
    EXPECT_NE(sprite->sound().id(), before);
    EXPECT_TRUE(sounding(*sprite));
    std::vector<int> ids;
    // op_list with k_all fills the vector with property ids. SP_SAMPLE comes first, then
    // SP_VOLUME.
    sprite->property(PropertyOwner::op_list, PropertyOwner::k_all, &ids);
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], SP_SAMPLE);
    EXPECT_EQ(ids[1], SP_VOLUME);

    // A sample that does not load plays nothing.
    SharedPtr<SoundSprite> empty(new SoundSprite);
    root->add_child(empty);
    run(*root);
    EXPECT_TRUE(empty->started());
    EXPECT_FALSE(sounding(*empty));
}

// At the three positions used here, the pan equals worldx / 512 - 1. World x 0 gives -1, 512 gives
// 0 and 1024 gives 1. The y of 300 plays no part.
TEST_F(SoundSpriteTest, APanoramicSoundFollowsTheSpritesWorldX)
{
    sprite->set_loop(true);
    sprite->set_panoramic(true);
    root->set_position(Vector2<float>(-50, 0));
    sprite->set_position(Vector2<float>(50, 300));
    // This makes the root's position part of the sprite's world x. Root -50 plus sprite 50 gives
    // 0.
    sprite->add_inherit(IF_TRANSFORMATION);
    run(*root);
    ASSERT_TRUE(sounding(*sprite));
    EXPECT_FLOAT_EQ(pan_of(sprite->sound()), -1.0f);

    struct Step {
        float root_x;
        float pan;
    };
    // Moving the parent moves the sound: its world x is 512, then 1024.
    for (const Step& step : {Step{462, 0.0f}, Step{974, 1.0f}}) {
        root->set_position(Vector2<float>(step.root_x, 0));
        // Calling world_transform after the move is what the pan check follows.
        sprite->world_transform();
        EXPECT_FLOAT_EQ(pan_of(sprite->sound()), step.pan);
    }

    // Not panoramic: centred wherever it is.
    sprite->set_panoramic(false);
    EXPECT_FLOAT_EQ(pan_of(sprite->sound()), 0.0f);
    root->set_position(Vector2<float>(-500, 0));
    sprite->world_transform();
    EXPECT_FLOAT_EQ(pan_of(sprite->sound()), 0.0f);
}

TEST_F(SoundSpriteTest, WhileSilencedOnlyLoopsStart)
{
    struct Case {
        bool loop;
        bool sounding;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.loop);
        // While the counter is non-zero, only a looping sprite starts its sound.
        sound_sprite_silence = 1;
        SharedPtr<SoundSprite> s(new SoundSprite);
        s->set_sample(sprite->sample());
        s->set_loop(c.loop);
        run(*s);
        EXPECT_EQ(sounding(*s), c.sounding);
        // The one-shot sound does not come later either.
        sound_sprite_silence = 0;
        run(*s);
        // A one-shot that was skipped stays silent even after the counter clears, another tick
        // runs and the rig advances by 20.
        rig.advance(20);
        EXPECT_EQ(sounding(*s), c.sounding);
    }
}

TEST_F(SoundSpriteTest, ACopyNeverStopsTheOriginalsLoop)
{
    sprite->set_loop(true);
    sprite->set_tag(9);
    run(*root);
    ASSERT_TRUE(sounding(*sprite));
    {
        // The copy tree lives only until the closing brace. Its destruction must not stop the
        // original's loop, which is checked after rig.advance.
        SharedPtr<Sprite> copy_root(clone(root.get()));
        auto* copy = dynamic_cast<SoundSprite*>(copy_root->first_child());
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(sounding(*copy));
        EXPECT_EQ(copy->sound().group(), Sound::group_effects);
        EXPECT_EQ(copy->tag(), 9);
        // The copy keeps the group and tag but gets its own channel. Hiding it therefore stops
        // only that channel.
        EXPECT_NE(copy->sound().id(), sprite->sound().id());
        // Started and stopped on its own, the copy leaves the original be.
        run(*copy_root);
        EXPECT_TRUE(sounding(*copy));
        copy->set_hidden(true);
        EXPECT_FALSE(sounding(*copy));
        copy->set_hidden(false);
        EXPECT_TRUE(sounding(*sprite));
    }
    rig.advance(20);
    EXPECT_TRUE(sounding(*sprite));

    // The original's end stops its loop.
    const MixerHandle id = sprite->sound().id();
    root->clear_children();
    // With the root's list cleared, this is the last reference to the sprite. Its destruction
    // stops the loop's channel.
    sprite = nullptr;
    EXPECT_EQ(Audio::instance()->mixer().channel_state(id), MIXER_STOPPED);
}

TEST_F(SoundSpriteTest, CollectsOnlyThePlainSample)
{
    sprite->set_variant_samples({ResHandle<Sample>(ResID("music/b.ogg", 0))});
    std::vector<std::string> names;
    // Only the plain sample is reported. The variant music/b.ogg is not.
    sprite->collect_resources([&](ResHandleBase& handle) { names.push_back(handle.id().m_name.str()); });
    EXPECT_EQ(names, std::vector<std::string>{"music/a.ogg"});
}

TEST(SoundSpriteForm, WritesVersionTwoAndReadsOlderVersions)
{
    sound_sprite_anchor();
    SoundSprite s;
    s.set_sample(ResHandle<Sample>(ResID("sfx/drip.ogg", 0)));
    s.set_variant_samples({ResHandle<Sample>(ResID("sfx/a.ogg", 0)), ResHandle<Sample>(ResID("sfx/b.ogg", 2))});
    s.set_volume(0.75f);
    s.set_panoramic(true);
    s.set_random_start(true);
    s.set_perpetual(true);
    s.set_tag(42);
    const std::vector<char> form = testing::binary_form(s);
    ASSERT_FALSE(form.empty());
    // The first byte of the written form is the version, currently 2.
    EXPECT_EQ(form[0], 2);
    SoundSprite back;
    testing::read_binary(back, form);
    EXPECT_EQ(back.sample().id().m_name.str(), "sfx/drip.ogg");
    ASSERT_EQ(back.variant_samples().size(), 2u);
    EXPECT_EQ(back.variant_samples()[1].id().m_number, 2);
    EXPECT_FLOAT_EQ(back.volume(), 0.75f);
    EXPECT_TRUE(back.panoramic());
    // Loop was never set, so it reads back false.
    EXPECT_FALSE(back.loop());
    EXPECT_TRUE(back.random_start());
    EXPECT_TRUE(back.perpetual());
    EXPECT_EQ(back.tag(), 42);
    // Writing the read sprite again gives the very same bytes.
    EXPECT_EQ(testing::binary_form(back), form);

    // Version 1 has no tag, version 0 no perpetual flag either.
    struct Case {
        char version;
        std::size_t cut;
        bool perpetual;
    };
    // Cutting 4 trailing bytes drops the tag, and the perpetual flag is still read. Cutting 5 also
    // drops the flag. A missing tag reads as 100 and a missing flag as false.
    for (const Case& c : {Case{1, 4, true}, Case{0, 5, false}}) {
        SCOPED_TRACE(int(c.version));
        std::vector<char> old(form.begin(), form.end() - std::ptrdiff_t(c.cut));
        old[0] = c.version;
        SoundSprite older;
        testing::read_binary(older, old);
        EXPECT_EQ(older.tag(), 100);
        EXPECT_EQ(older.perpetual(), c.perpetual);
    }
    // Every strict prefix, the empty one included, must throw rather than leave a partly read
    // sprite.
    for (std::size_t cut = 0; cut < form.size(); ++cut) {
        SoundSprite partial;
        const std::vector<char> prefix(form.begin(), form.begin() + std::ptrdiff_t(cut));
        EXPECT_THROW(testing::read_binary(partial, prefix), std::exception) << cut;
    }
}

struct SoundSpriteSkin : testing::SkinTest {
    SoundSpriteSkin() { sound_sprite_anchor(); }
};

TEST_F(SoundSpriteSkin, ReadsTheSampleVariantsAndFlags)
{
    // The sample is written with a backslash and capitals, and it reads back as sfx/drip.ogg with
    // number 0.
    const std::string keys = "state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\" size \"(8, 8)\""
                             " rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle"
                             " clickability none blend_type 0 tex_adress 0 inherit 32 sample \"Sfx\\\\Drip.OGG\""
                             " volume 0.5 panoramic true loop 1 random_start false";
    // There are four nodes. drip has everything; none has empty variants and no perpetual flag;
    // short lacks the perpetual key; broken has an unclosed variant list.
    add("drip { " + keys + " variant_sample \"{ \\\"sfx/a.ogg\\\" 0 \\\"sfx/b.ogg\\\" 1 }\" perpetual true }\n" +
        "none { " + keys + " variant_sample \"{}\" perpetual false }\n" + "short { " + keys +
        " variant_sample \"{}\" }\n" + "broken { " + keys + " variant_sample \"{ \\\"sfx/a.ogg\\\" 0\" perpetual true }");
    SharedPtr<SoundSprite> s(new SoundSprite);
    s->read_skin(SkinPath("drip"));
    EXPECT_EQ(s->sample().id().m_name.str(), "sfx/drip.ogg");
    EXPECT_EQ(s->sample().id().m_number, 0);
    ASSERT_EQ(s->variant_samples().size(), 2u);
    EXPECT_EQ(s->variant_samples()[0].id().m_name.str(), "sfx/a.ogg");
    EXPECT_EQ(s->variant_samples()[1].id().m_number, 1);
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    EXPECT_TRUE(s->panoramic());
    EXPECT_TRUE(s->loop());
    EXPECT_FALSE(s->random_start());
    EXPECT_TRUE(s->perpetual());
    EXPECT_EQ(s->clickability(), Sprite::Clickability::none);

    // Reading another node replaces the variants and the flag instead of adding to them.
    s->read_skin(SkinPath("none"));
    EXPECT_TRUE(s->variant_samples().empty());
    EXPECT_FALSE(s->perpetual());
    // A missing key throws NodeNotFound. A malformed variant list throws the general Exception.
    EXPECT_THROW(s->read_skin(SkinPath("short")), errors::NodeNotFound);
    EXPECT_THROW(s->read_skin(SkinPath("broken")), Exception);
}

} // namespace soundsprite_test
} // namespace vek
