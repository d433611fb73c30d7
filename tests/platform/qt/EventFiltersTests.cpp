/*
 * Puts one counting filter on a widget tree and on a widget outside it, then takes it off the tree
 * with RemoveEventFilterFromTree. Events sent to the tree, and those raised by deleting it, must
 * not be counted, while the outside widget still reports.
 */
#include "platform/qt/EventFilters.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace orvik {
namespace {

class TCountingFilter final : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        ++Count;
        // Returning false lets the event go on to its widget.
        return false;
    }
};

TEST(EventFilters, ATreeTakenOffItsFilterReportsNothingMoreNotEvenWhileItIsTornDown)
{
    TCountingFilter filter;
    QWidget outside;
    auto* root = new QWidget;
    auto* box = new QScrollArea(root);
    box->setWidget(new QWidget);
    const std::vector<QObject*> tree = {root, box, box->viewport(), box->widget()};
    for (QObject* watched : tree) watched->installEventFilter(&filter);
    outside.installEventFilter(&filter);
    root->show();
    QCoreApplication::processEvents();

    RemoveEventFilterFromTree(root, &filter);
    // Showing the tree has already raised the count, so it restarts here.
    filter.Count = 0;
    QEvent user(QEvent::User);
    for (QObject* watched : tree) QCoreApplication::sendEvent(watched, &user);
    delete root;
    EXPECT_EQ(filter.Count, 0);

    QCoreApplication::sendEvent(&outside, &user);
    EXPECT_EQ(filter.Count, 1) << "only the tree was left";
    RemoveEventFilterFromTree(nullptr, &filter);
    RemoveEventFilterFromTree(&outside, nullptr);
}

} // namespace
} // namespace orvik
