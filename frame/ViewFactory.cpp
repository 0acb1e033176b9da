/*
 * Keeps a process-wide registry from view class names to makers, which the layouts query to make
 * their panes.
 */
#include "frame/ViewFactory.h"

#include "frame/ZarViewWidget.h"

#include <QHash>

namespace zar {
namespace {
QHash<QString, ViewMaker>& makers() {
    static QHash<QString, ViewMaker> m;
    return m;
}
}  // namespace

void RegisterViewClass(const QString& className, ViewMaker maker) {
    // A second registration of a name replaces the earlier maker.
    makers().insert(className, std::move(maker));
}

bool IsViewClassRegistered(const QString& className) {
    const auto it = makers().constFind(className);
    return it != makers().constEnd() && *it;
}

CZarViewWidget* CreateViewOfClass(const QString& className, QWidget* parent) {
    auto it = makers().find(className);
    if (it == makers().end() || !*it) return nullptr;
    return (*it)(parent);
}

QStringList RegisteredViewClasses() {
    // This includes names registered with an empty maker, in QHash's arbitrary order.
    return makers().keys();
}

}  // namespace zar
