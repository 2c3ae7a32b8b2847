// "default.tah", the atlas rules of a folder.
//
// Checks beside the sanitizers: rules read without errors are written in a
// text that reads back to the same rules and is written the same again. The
// rules are then tested against a few names; a pattern that is no regular
// expression, or one too costly to match, is the rules' BadAtlasFilter, which
// ends a texture load.
#include "atlas_fuzz.h"

#include <string>

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    AtlasRules rules;
    ErrorCount errors;
    try {
        rules = testing::rules_from_text(bytes);
    } catch (const Exception&) {
        return;
    }
    if (errors.count != 0)
        return;
    const std::string written = testing::rules_text(rules);
    if (readable_text(written)) {
        expect_no_error("written rules read back", [&] {
            const AtlasRules again = testing::rules_from_text(written);
            VEK_FUZZ_CHECK(testing::same_rules(again.rules(), rules.rules()));
            VEK_FUZZ_CHECK(testing::rules_text(again) == written);
        });
    }
    for (const char* file : {"ui/icons/star.png", "", "a"}) {
        std::string atlas;
        try {
            if (const AtlasRule* rule = rules.find("ui/icons/", file, atlas)) {
                VEK_FUZZ_CHECK(!atlas.empty() || rule->m_name.empty());
            }
        } catch (const errors::BadAtlasFilter&) {
        }
    }
}

void write_seeds(Seeds& seeds)
{
    AtlasRules rules;
    rules.rules() = {testing::atlas_rule("icons.res", "ui/icons/.*"),
                     testing::atlas_rule("Menu\\Big.RES", "menu/b[0-9]+\\.png", true, {512, 256}),
                     testing::atlas_rule("shared/common.ta", "say \"hi\" (a|b)*", false, {-1, 64})};
    seeds.add("rules", testing::rules_text(rules));
    seeds.add("comments", "// the icons\r\nATLAS icons.res /* all */ FILTER \"ui/icons/.*\" MAX_SIZE(100h,10b) "
                          "COMPRESS MAX_SIZE(1,2)\r\n");
}

} // namespace fuzz
} // namespace vek
