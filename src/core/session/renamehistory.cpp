/*
 * Keeps two stacks, latest record last; undoing or redoing drops one stack's top and puts the
 * caller's updated record on the other.
 */
#include "renamehistory.h"

namespace kez {

const RenameRecord *RenameHistory::toUndo() const
{
    // Points into the list itself, so it must not be used after push(), undone() or redone().
    return m_done.isEmpty() ? nullptr : &m_done.last();
}

const RenameRecord *RenameHistory::toRedo() const
{
    return m_undone.isEmpty() ? nullptr : &m_undone.last();
}

void RenameHistory::push(RenameRecord record)
{
    m_done.append(std::move(record));
    m_undone.clear();
}

void RenameHistory::undone(RenameRecord record)
{
    if (m_done.isEmpty())
        return;
    m_done.removeLast();
    m_undone.append(std::move(record));
}

void RenameHistory::redone(RenameRecord record)
{
    if (m_undone.isEmpty())
        return;
    m_undone.removeLast();
    m_done.append(std::move(record));
}

} // namespace kez
