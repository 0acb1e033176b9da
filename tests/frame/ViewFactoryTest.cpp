// Views by class name: what a subsystem registers is made for the layouts; what nobody provides,
// or was taken back, is not.

#include "frame/ViewFactory.h"

#include "frame/ZarViewWidget.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace zar;

namespace {

// A view whose class name matches kClass, so the test can check that a made view came from its own
// maker.
class NamedView : public CZarViewWidget {
  public:
    explicit NamedView(QWidget* parent) : CZarViewWidget(parent) {}
    const char* ViewClassName() const override { return "CFactoryTestView"; }
};

// The one class name every test here registers; the tests share it, so each one must leave it
// unregistered when it ends.
const QString kClass = QStringLiteral("CFactoryTestView");

// Takes the registration back when a test ends.
struct Registered {
    explicit Registered(ViewMaker maker) { RegisterViewClass(kClass, std::move(maker)); }
    // Registering nullptr is how a test takes the name back, so the next test finds it
    // unregistered.
    ~Registered() { RegisterViewClass(kClass, nullptr); }
};

}  // namespace

TEST(ViewFactory, ARegisteredClassIsMadeWithItsParent) {
    int made = 0;
    const Registered registered([&made](QWidget* parent) {
        ++made;
        return new NamedView(parent);
    });
    EXPECT_TRUE(IsViewClassRegistered(kClass));
    EXPECT_TRUE(RegisteredViewClasses().contains(kClass));
    QWidget parent;
    // The maker gets this parent. The view becomes a child of the stack object, so Qt deletes it
    // when parent goes out of scope.
    CZarViewWidget* view = CreateViewOfClass(kClass, &parent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &parent);
    EXPECT_STREQ(view->ViewClassName(), "CFactoryTestView");
    EXPECT_EQ(made, 1);
}

TEST(ViewFactory, AClassNobodyProvidesMakesNothing) {
    const struct {
        const char* what;
        bool registerEmpty;
    } cases[] = {{"never registered", false}, {"registered with an empty maker", true}};
    for (const auto& c : cases) {
        // An empty maker must count as no registration, so both cases expect "not registered" and
        // no view.
        if (c.registerEmpty) RegisterViewClass(kClass, nullptr);
        EXPECT_FALSE(IsViewClassRegistered(kClass)) << c.what;
        EXPECT_EQ(CreateViewOfClass(kClass, nullptr), nullptr) << c.what;
    }
    EXPECT_FALSE(IsViewClassRegistered(QStringLiteral("CNoSuchView")));
}

TEST(ViewFactory, ALaterRegistrationReplacesTheEarlierOne) {
    int first = 0;
    int second = 0;
    const Registered registered([&first](QWidget* parent) {
        ++first;
        return new NamedView(parent);
    });
    // The same name registered again replaces the first maker. Registered's destructor still takes
    // the name back when the test ends.
    RegisterViewClass(kClass, [&second](QWidget* parent) {
        ++second;
        return new NamedView(parent);
    });
    // No parent is given here, so the unique_ptr owns the view and deletes it.
    const std::unique_ptr<CZarViewWidget> view(CreateViewOfClass(kClass, nullptr));
    EXPECT_NE(view, nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Replacing a maker leaves one entry for the name, not two.
    EXPECT_EQ(RegisteredViewClasses().count(kClass), 1);
}
