/*
 * Ties actions to boolean run options through pointers to members: the options hold the state, and
 * the check marks are set from them.
 */
#include "optionitems.h"

#include <QAction>

#include <algorithm>

OptionItems::OptionItems(RunOptions &options, std::initializer_list<Item> items)
    : m_options(options)
    , m_items(items)
{
    for (const Item &item : m_items)
        item.item->setChecked(m_options.*item.option);
}

kez::DetailWords detailWords(const RunOptions &options)
{
    return {.on = options.details, .spaces = options.underscore ? kez::Spaces::Underscored : kez::Spaces::Kept};
}

bool OptionItems::toggle(Option option)
{
    bool &value = m_options.*option;
    value = !value;
    // An option without an item is flipped and returned all the same.
    const auto item = std::ranges::find(m_items, option, &Item::option);
    if (item != m_items.end())
        item->item->setChecked(value);
    return value;
}
