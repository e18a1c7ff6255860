// The division menu of GridDivision, kept beside the graphs so that the musical time values
// themselves need no user-interface module.

#include "kit/graphs/sequence/MusicalTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi
{
juce::PopupMenu GridDivision::createMenu (int selectedId, int styleFlags)
{
    juce::PopupMenu menu, dottedMenu, tripletMenu;

    for (const auto& division : getAll())
    {
        auto& target = division.style == dotted ? dottedMenu : division.style == triplet ? tripletMenu : menu;
        target.addItem (division.id, division.name, true, division.id == selectedId);
    }

    if ((styleFlags & triplet) != 0)
        menu.addSubMenu ("Triplets", tripletMenu, true);

    if ((styleFlags & dotted) != 0)
        menu.addSubMenu ("Dotted", dottedMenu, true);

    return menu;
}
} // namespace tovi
