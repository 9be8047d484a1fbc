#pragma once

#include "detailwords.h"
#include "photorename.h"

#include <initializer_list>
#include <vector>

class QAction;

// Options of the run: changed from the Settings menu (the companions and the details also from the
// command line), never saved.
struct RunOptions
{
    bool keepAspect = true;  // "Maintain aspect ratio"
    bool fitToView = true;   // scale every photo to the view (its menu item is hidden)
    bool dropRenamed = true; // take renamed photos off the list (its menu item is hidden)
    bool underscore = true;  // "Replace space with underscore (_)"
    bool companions = false; // "Rename companion files too"
    bool details = false;    // "Photo details in prefix and suffix"

    // What a rename or a trash does with the photo's companions.
    [[nodiscard]] kez::CompanionFiles companionFiles() const
    {
        return companions ? kez::CompanionFiles::Moved : kez::CompanionFiles::Ignored;
    }
};

// The photo's details in the prefix and suffix as the options ask for them, their spaces spelled as
// the underscore option has typed spaces spelled.
[[nodiscard]] kez::DetailWords detailWords(const RunOptions &options);

// The Settings menu's items, each checked as its option is.
class OptionItems
{
public:
    using Option = bool RunOptions::*;
    struct Item
    {
        Option option;
        QAction *item;
    };

    // Checks each item as its option is now.
    OptionItems(RunOptions &options, std::initializer_list<Item> items);

    // Flips the option and its item's check mark together; gives the option's new value.
    bool toggle(Option option);

private:
    RunOptions &m_options;
    std::vector<Item> m_items;
};
