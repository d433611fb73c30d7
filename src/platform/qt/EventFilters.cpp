/*
 * Detaches one filter from a whole object tree; findChildren searches recursively but leaves out
 * the root itself.
 */
#include "platform/qt/EventFilters.h"

#include <QObject>

namespace orvik {

void RemoveEventFilterFromTree(QObject* ARoot, QObject* AFilter)
{
    if (ARoot == nullptr || AFilter == nullptr) return;
    ARoot->removeEventFilter(AFilter);
    for (QObject* child : ARoot->findChildren<QObject*>()) child->removeEventFilter(AFilter);
}

} // namespace orvik
