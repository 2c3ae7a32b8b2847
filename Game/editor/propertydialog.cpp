/*
 * Fills the time box, the rules list and the token-count box from the map each time the dialog is
 * attached, and writes them back only when it ends with ok. The child controls are found by name
 * through the initer. Both buttons end the dialog through deferred calls, and the destructor
 * disconnects them and removes their queued tasks before the members go.
 */
#include "Game/editor/propertydialog.h"

#include "Game/data/gametypes.h"
#include "Game/field/field.h"

#include "UI/controliniter.h"
#include "UI/dialogresults.h"

#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/numconvert.h"

#include <algorithm>
#include <string>

namespace vek {

namespace {

const StrCache k_propertydialog_ok("ok");
const StrCache k_propertydialog_cancel("cancel");

// In the order of the rules' values.
const char* const k_rule_names[] = {"Normal", "Trail", "Fight"};

} // namespace

PropertyDialog::PropertyDialog(Field* field, ControlIniter& initer)
    : Dialog(initer), m_field(field), m_time(child_initer(StrCache("time")).self()),
      m_rules(child_initer(StrCache("rules")).self()), m_tokens(child_initer(StrCache("tokens")).self()),
      m_ok(child_initer(k_propertydialog_ok).self()), m_cancel(child_initer(k_propertydialog_cancel).self())
{
    // The end runs as a deferred call, not inside the click's handler; the destructor removes any
    // such call still queued.
    m_ok.clicked.connect_deferred([this] { end(k_propertydialog_ok); }, this);
    m_cancel.clicked.connect_deferred([this] { end(k_propertydialog_cancel); }, this);
}

PropertyDialog::~PropertyDialog()
{
    m_ok.clicked.disconnect(this);
    m_cancel.clicked.disconnect(this);
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    drop_child(&m_time);
    drop_child(&m_rules);
    drop_child(&m_tokens);
    drop_child(&m_ok);
    drop_child(&m_cancel);
}

void PropertyDialog::on_attached()
{
    Dialog::on_attached();
    m_time.set_text(int_to_string(m_field->mission_time()));
    // Cleared on each attach, so showing the dialog again does not add the rule lines twice.
    m_rules.clear();
    const SkinPath item = m_rules.skin_path().join_name(StrCache("item"));
    for (const char* name : k_rule_names) {
        SharedPtr<Sprite> sprite;
        // Each line is a sprite from the list's item node, or a blank sprite when there is none;
        // its resolver answers every text key with the rule's name.
        if (skin_has_node(item, false))
            read_skin_value(item, sprite);
        if (!sprite)
            sprite = SharedPtr<Sprite>(new Sprite);
        const std::string rule = name;
        sprite->set_resolver([rule](const std::string&, std::string& value) {
            value = rule;
            return true;
        });
        m_rules.add_item(sprite);
    }
    // The line index equals the rules' value, which holds because k_rule_names follows their
    // order.
    m_rules.select(static_cast<int>(m_field->rules()));
    m_tokens.set_text(int_to_string(m_field->kind_count()));
}

void PropertyDialog::on_end(const StrCache& result)
{
    Dialog::on_end(result);
    if (result != k_propertydialog_ok)
        return;
    // The typed time is capped at Field::k_max_time, while the token count is written as typed,
    // with no bound.
    m_field->set_mission_time(std::min(string_to_int(m_time.text()), Field::k_max_time));
    const int rules = m_rules.selection();
    // No line chosen leaves the rules as they were.
    if (rules >= 0 && rules <= static_cast<int>(GameRules::fight))
        m_field->set_rules(static_cast<GameRules>(rules));
    m_field->set_kind_count(string_to_int(m_tokens.text()));
}

} // namespace vek
