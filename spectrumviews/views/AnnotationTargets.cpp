/*
 * Keeps one table for the whole program, keyed by a view's class name, that holds the annotation
 * kind and the add and clear callbacks registered for that class. Every lookup goes through
 * TargetOf, so a null view or an unregistered class gives kAnnotateNoTarget or false.
 */
#include "spectrumviews/views/AnnotationTargets.h"

#include "frame/ZarViewWidget.h"

#include <QHash>

namespace zar {

namespace {

struct AnnotationTarget {
    int kind = kAnnotateNoTarget;
    AddAnnotationFn add;
    ClearAnnotationsFn clear;
};

// The table is a function-local static, so it is built on first use and a registration made during
// another static initialisation finds it ready.
QHash<QString, AnnotationTarget>& Targets() {
    static QHash<QString, AnnotationTarget> targets;
    return targets;
}

const AnnotationTarget* TargetOf(const CZarViewWidget* view) {
    if (!view) return nullptr;
    const auto it = Targets().constFind(QString::fromLatin1(view->ViewClassName()));
    return it == Targets().constEnd() ? nullptr : &it.value();
}

}  // namespace

void RegisterAnnotationTarget(const QString& viewClass, int kind, AddAnnotationFn add,
                              ClearAnnotationsFn clear) {
    // QHash::insert replaces an earlier entry for the same class, so the last registration wins.
    Targets().insert(viewClass, {kind, std::move(add), std::move(clear)});
}

int AnnotationKindOf(const CZarViewWidget* view) {
    const AnnotationTarget* t = TargetOf(view);
    return t ? t->kind : kAnnotateNoTarget;
}

bool AddAnnotation(CZarViewWidget& view, const QString& text, double x, double y,
                   ZAR_PLOTLib::VXPlot_LabelParams* params) {
    const AnnotationTarget* t = TargetOf(&view);
    // False when the class is unregistered or was registered without an add callback, so the
    // caller can tell that no label was placed.
    if (!t || !t->add) return false;
    t->add(view, text, x, y, params);
    return true;
}

bool ClearAnnotations(CZarViewWidget& view) {
    const AnnotationTarget* t = TargetOf(&view);
    if (!t || !t->clear) return false;
    t->clear(view);
    return true;
}

}  // namespace zar
