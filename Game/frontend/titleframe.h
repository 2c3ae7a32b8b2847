// The title screen, under every other screen until the game ends. Once
// attached it tells of a players' file that did not load, has a player made
// or chosen while none is current, then runs the main menu until the program
// quits. Its skin's texts read the current player's name ("profile_name")
// and the version ("version_name").
#pragma once

#include "Game/frontend/shownname.h"

#include "UI/frame.h"

#include <string>

namespace vek {

class TitleFrame : public Frame {
public:
    explicit TitleFrame(ControlIniter& initer);
    ~TitleFrame() override;

    bool get_data(const std::string& key, std::string& value) const override;
    void on_attach() override;

private:
    void run_sequence();
    // After a first player was made: a machine that drew the title slowly
    // gets the hardware cursor.
    void choose_cursor();
    // The texts that show the player's name keep to their place.
    void fit_name();

    // From the sequence's post to its menu's end; the posted task's owner.
    bool m_sequence_on = false;
    // Of the current player's name, as fit_name found room for.
    std::size_t m_name_chars = k_shown_name_chars;
};

} // namespace vek
